/*
 * Implements pasteboards on top of QMimeData, with data made only when it is read.
 * declareTypesOwner publishes a LazyData object to the desktop clipboard or to the board's own
 * local_; a later read reaches LazyData::retrieveData, which calls the owner, and the owner
 * answers through setDataForType. mine_ points at our live contents and is cleared when they are
 * destroyed, so writes after another writer has taken over are refused. Declare types before
 * adding to them or setting their data.
 */
#include "platform/appkit/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <memory>
#include <set>

namespace kit {

const char* const PostScriptPboardType = "application/postscript";
const char* const TIFFPboardType = "image/tiff";
const char* const RTFPboardType = "text/rtf";
const char* const StringPboardType = "text/plain";
const char* const PNGPboardType = "image/png";
const char* const FilenamesPboardType = "text/uri-list";
const char* const ColorPboardType = "application/x-color";

KIT_DEFINE_CLASS(Pasteboard, Object, 0)

// The contents a writer declared: the owner makes each type's data the first time a
// reader asks for it, in this process or (through the clipboard) in another.
class Pasteboard::LazyData : public QMimeData {
public:
    LazyData(Pasteboard* board, std::vector<std::string> types, Owner owner)
        : board_(board), types_(std::move(types)), owner_(std::move(owner)) {}
    ~LazyData() override {
        // An older object may be destroyed after a newer one was declared, so only a pointer to
        // this object is cleared.
        if (board_->mine_ == this) board_->mine_ = nullptr;
    }

    bool declares(const std::string& type) const {
        for (const auto& t : types_)
            if (t == type) return true;
        return false;
    }
    const std::vector<std::string>& types() const { return types_; }
    void add(const std::string& type, Owner owner) {
        if (declares(type)) return;
        types_.push_back(type);
        // Without an owner no entry is made, and retrieveData falls back to the owner of the first
        // declaration.
        if (owner) extra_[type] = std::move(owner);
    }
    // Data set by the writer: the owner is not asked for it.
    void provide(const std::string& type, const QByteArray& data) {
        // Marking the type as asked keeps a later read from calling the owner over data already
        // set.
        asked_.insert(type);
        setData(QString::fromStdString(type), data);
    }

    QStringList formats() const override {
        QStringList list;
        for (const auto& t : types_) list << QString::fromStdString(t);
        return list;
    }
    bool hasFormat(const QString& mimeType) const override { return declares(mimeType.toStdString()); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        std::string t = mimeType.toStdString();
        if (declares(t) && !asked_.count(t)) {
            // Marked before the call, so an owner that reads the same type does not recurse, and
            // one that fails is not asked again.
            asked_.insert(t);
            auto extra = extra_.find(t);
            const Owner& owner = extra != extra_.end() ? extra->second : owner_;
            if (owner) {
                // Exceptions derived from std::exception stop here rather than passing through the
                // Qt code that asked for the data.
                try {
                    owner(*board_, t);
                } catch (const std::exception&) {  // no data for this type
                }
            }
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    Pasteboard* board_;
    std::vector<std::string> types_;
    Owner owner_;
    std::map<std::string, Owner> extra_;  // owners of types added later
    mutable std::set<std::string> asked_;
};

namespace {

int& clipboardChanges() {
    static int count = 0;
    return count;
}

QClipboard* systemClipboard() {
    // Without a GUI application there is no clipboard, and the general pasteboard falls back to
    // local_.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    static bool connected = false;
    QClipboard* c = QGuiApplication::clipboard();
    // Connected once per process; a second connection would count each change twice.
    if (!connected) {
        connected = true;
        QObject::connect(c, &QClipboard::dataChanged, [] { ++clipboardChanges(); });
    }
    return c;
}

}  // namespace

Pasteboard::Pasteboard(const std::string& name, bool general) : name_(name), general_(general) {}

Pasteboard::~Pasteboard() {
    // Deleted in the body, while mine_ still exists, because ~LazyData may write to it.
    if (!general_) delete local_;
}

Pasteboard* Pasteboard::general() {
    static Pasteboard* board = new Pasteboard("Apple", true);  // kept for the process
    return board;
}

Pasteboard* Pasteboard::named(const std::string& name) {
    // The map is never destroyed and holds the boards by pointer, so a returned pointer stays
    // valid as more names are added.
    static auto* boards = new std::map<std::string, std::unique_ptr<Pasteboard>>();
    auto& b = (*boards)[name];
    if (!b) b = std::make_unique<Pasteboard>(name, false);
    return b.get();
}

const QMimeData* Pasteboard::current() const {
    if (general_)
        if (QClipboard* c = systemClipboard()) return c->mimeData(QClipboard::Clipboard);
    return local_;
}

void Pasteboard::publish(QMimeData* data) {
    if (general_) {
        if (QClipboard* c = systemClipboard()) {
            int before = clipboardChanges();
            c->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns it now
            // If dataChanged did not arrive during the call, the change is counted by hand, so
            // that the writer gets a new number.
            if (clipboardChanges() == before) ++clipboardChanges();
            return;
        }
    }
    QMimeData* old = local_;
    // The new contents are in place before the old ones are deleted.
    local_ = data;
    ++changeCount_;
    delete old;  // clears mine_ when it was ours
}

int Pasteboard::changeCount() const {
    if (general_ && systemClipboard()) return clipboardChanges();
    return changeCount_;
}

int Pasteboard::declareTypesOwner(const std::vector<std::string>& types, Owner owner) {
    auto* data = new LazyData(this, types, std::move(owner));
    publish(data);
    // Set after publish, since destroying the previous contents there may clear mine_.
    mine_ = data;
    return changeCount();
}

bool Pasteboard::addTypesOwner(const std::vector<std::string>& types, Owner owner) {
    // Comparing with the current contents also catches a clipboard that another program has taken
    // while our object still exists.
    if (!mine_ || current() != mine_) return false;
    for (const auto& t : types) mine_->add(t, owner);
    return true;
}

bool Pasteboard::setDataForType(const Bytes& data, const std::string& type) {
    if (!mine_ || current() != mine_ || !mine_->declares(type)) return false;
    mine_->provide(type, QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
    return true;
}

bool Pasteboard::setStringForType(const std::string& text, const std::string& type) {
    return setDataForType(Bytes(text.begin(), text.end()), type);
}

std::vector<std::string> Pasteboard::types() const {
    const QMimeData* md = current();
    if (!md) return {};
    if (md == mine_) return mine_->types();
    std::vector<std::string> out;
    for (const QString& f : md->formats()) out.push_back(f.toStdString());
    return out;
}

std::optional<Pasteboard::Bytes> Pasteboard::dataForType(const std::string& type) {
    const QMimeData* md = current();
    if (!md || !md->hasFormat(QString::fromStdString(type))) return std::nullopt;
    // This call is what makes the owner produce data. Empty data counts as none, so a type set to
    // an empty string reads back as nothing.
    QByteArray b = md->data(QString::fromStdString(type));
    if (b.isEmpty() || static_cast<std::size_t>(b.size()) > maxDataSize) return std::nullopt;
    return Bytes(b.begin(), b.end());
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) {
    auto b = dataForType(type);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

// Uses a plain QMimeData that mine_ never points to, so adding types or setting data afterwards
// answers false.
void Pasteboard::setForeignData(const std::map<std::string, Bytes>& data) {
    auto* md = new QMimeData;
    for (const auto& [type, bytes] : data)
        md->setData(QString::fromStdString(type),
                    QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    publish(md);
}

}  // namespace kit
