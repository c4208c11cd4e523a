// AppVellix: the services it offers to other programs, each on a pasteboard of its own.
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <cstdio>

#include "app/AppDelegatePellum.h"
#include "app/AppVellix.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/ServicesProvider.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/changes/MultipleChange.h"
#include "canvas/PasteboardTypes.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Application.h"
#include "panels/VellixController.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// The first text type offered: RTF, tab-separated text, plain text; empty for none.
std::string newTextType(const std::vector<std::string>& types) {
    // The array order is the preference, not the order in which the sender lists its types: a
    // pasteboard with plain text first and RTF second still gives RTF, which keeps the formatting.
    for (const char* t : {kit::RTFPboardType, "text/tab-separated-values", kit::StringPboardType})
        if (IncludesType(types, t)) return t;
    return {};
}

// Accepts a null document or one without a window and does nothing then, so the service methods
// can call it without tests of their own.
void bringForward(DocumentVellix* doc) {
    if (doc && doc->window()) doc->window()->makeKeyAndOrderFront();
}

}  // namespace

void AppVellix::createTextBlockUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error) {
    (void)userData;
    (void)error;
    AppDelegatePellum::shared().servicesRequest();
    const std::string type = newTextType(pasteboard.types());
    // The type, the document and its canvas are settled before the window is raised, so a request
    // that fails one of these tests does not disturb the windows.
    if (type.empty()) return;
    DocumentVellix* doc = FileOpening::topDocument();
    GraphicView* view = doc ? doc->canvas() : nullptr;
    if (!view) return;
    bringForward(doc);
    std::optional<std::string> text = pasteboard.stringForType(type);
    if (!text) return;
    auto graphic = kit::make<TextGraphic>();
    // The graphic is built from the text before the change is made; data it cannot read leaves the
    // document untouched.
    if (!graphic->initFromDataIn(&*text, view)) return;
    kit::Ref<CreateGraphicsChange> change = CreateGraphicsChange::make(view, graphic.get());
    {
        // The inner braces set the bracket's lifetime: inserting, scrolling and flushing happen
        // while the change is open, and it closes before the document's current graphic is reset.
        ChangeBracket bracket(change.get(), view);
        view->insertGraphicWithDeselectOthers(graphic.get());
        view->scrollPointToVisible(graphic->bounds().origin);
        view->flushWindow();
    }
    doc->setCurrentGraphic(nullptr);
}

void AppVellix::getEPSUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error) {
    (void)userData;
    (void)error;
    AppDelegatePellum::shared().servicesRequest();
    DocumentVellix* doc = FileOpening::topDocument();
    GraphicView* view = doc ? doc->canvas() : nullptr;
    if (!view) return;
    bringForward(doc);
    // Clears the old selection first, so that what the pasteboard delivers is not mixed with
    // graphics selected earlier.
    view->deselectAll(view);
    const bool placed = view->readSelectionFromPasteboard(&pasteboard);
    doc->setCurrentGraphic(nullptr);
    view->cleanUpDirt();
    // The outcome is kept in placed and reported last, after the tidying above, which has to run
    // whether or not something was placed. A null error pointer means that the caller wants no
    // text.
    if (!placed && error) *error = "Nothing could be placed from the data.";
}

void AppVellix::autotraceUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error) {
    AppDelegatePellum::shared().servicesRequest();
    DocumentVellix* doc = FileOpening::topDocument();
    GraphicView* view = doc ? doc->canvas() : nullptr;
    if (!view) return;
    // The placed picture and its paths are one step.
    kit::Ref<Change> change = MultipleChange::initChangeName(kit::localized("Pellum", "Autotrace"));
    // The bracket lives to the end of the method, so it encloses both the placing done by
    // getEPSUserDataError and the trace action performed after it. Returning earlier or narrowing
    // the scope would split them.
    ChangeBracket bracket(change.get(), view);
    getEPSUserDataError(pasteboard, userData, error);
    // The tracer belongs to a higher module, which registers the action.
    kit::Application::shared().perform("traceTIFFIn:", doc);
}

void AppVellix::textEffectUserDataError(kit::Pasteboard& pasteboard, const std::string& userData, std::string* error) {
    (void)error;
    AppDelegatePellum::shared().servicesRequest();
    std::optional<std::string> text = pasteboard.stringForType(kit::StringPboardType);
    // Text is fetched before the document is touched: a request without plain text leaves
    // selection, window order and current graphic as they were.
    if (!text) return;
    DocumentVellix* doc = FileOpening::topDocument();
    GraphicView* view = doc ? doc->canvas() : nullptr;
    if (!view) return;
    view->deselectAll(view);
    bringForward(doc);
    doc->setCurrentGraphic(nullptr);
    // The mode is a small number; anything else is the first mode.
    std::string mode = userData.size() <= 4 && !userData.empty() &&
                               userData.find_first_not_of("0123456789") == std::string::npos
                           ? userData
                           : std::string("0");
    // The cast covers both an inspector of another class and a missing one; in either case no
    // effect is created. The two C strings point into mode and text, which stay alive for the
    // length of the call.
    if (auto* controller = dynamic_cast<VellixController*>(inspector()))
        controller->createNewTextEffectWithIn(mode.c_str(), text->c_str(), view);
}

// ---- D-Bus ------------------------------------------------------------------------------------

namespace {

// Cast to the signed type that QByteArray::size() returns, so the size test in checked() compares
// like with like.
constexpr qsizetype kMaxServiceData = qsizetype(kit::Pasteboard::maxDataSize);

// Text is laid out in the window at once; the bound keeps a call well inside the caller's
// time-out.
constexpr qsizetype kMaxServiceText = qsizetype(1) << 20;

// The type without its parameters: "text/plain;charset=utf-8" is text/plain.
QString baseType(const QString& t) { return t.section(QLatin1Char(';'), 0, 0).trimmed().toLower(); }

// Gives the charset in lower case without quotes, or an empty string if none is named. For
// text/plain; Charset="UTF-8" the second part is trimmed and lowered to charset="utf-8", the eight
// characters of charset= are cut off, and utf-8 is left.
QString charsetOf(const QString& t) {
    // mid(1) skips the type itself, so just the parameters are searched.
    for (const QString& p : t.split(QLatin1Char(';')).mid(1)) {
        const QString kv = p.trimmed().toLower();
        if (kv.startsWith("charset=")) return kv.mid(8).remove(QLatin1Char('"'));
    }
    return {};
}

bool isUtf8(const QByteArray& data) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        // The lead byte gives the number of bytes that follow: 0x41 gives 0, 0xC3 gives 1 (0xC3 >>
        // 5 is 6), 0xE2 gives 2, 0xF0 gives 3. A stray continuation byte such as 0x80 matches no
        // pattern and gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Also refuses 0xC0 and 0xC1, which could only start overlong forms, and a sequence cut
        // off by the end of the data: E2 82 alone has i + more = 2 and n = 2. This test must come
        // before the loop below, which reads b[i + k] without a bound of its own.
        if (more < 0 || (more == 1 && c < 0xC2) || i + more >= n + (more == 0 ? 1 : 0)) return false;
        // The mask keeps the payload bits of the lead byte, and each following byte adds six more.
        // E2 82 AC starts with 0x2, becomes 0x82 and ends as 0x20AC, the euro sign.
        std::uint32_t cp = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (b[i + k] & 0x3F);
        }
        // No overlong forms, surrogates or code points past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// Compares exact strings, so the argument has to have gone through baseType() first; a type with
// parameters or capitals would not match.
bool isTextType(const QString& t) { return t == "text/rtf" || t == "text/plain" || t == "text/tab-separated-values"; }

bool isGraphicType(const QString& t) {
    if (t == QString::fromLatin1(VellixPBType) || t == "application/postscript") return true;
    for (const auto& i : imagePasteboardTypes())
        if (t == QString::fromStdString(i)) return true;
    return false;
}

// The service's data on a pasteboard of its own.
kit::Pasteboard* servicePasteboard(const QByteArray& data, const QString& type) {
    // The pasteboard is fetched by a fixed name, so each request works on the same one and
    // replaces what the last request put there. The caller gets a plain pointer and does not free
    // it.
    kit::Pasteboard* pb = kit::Pasteboard::named("Services");
    pb->setForeignData({{type.toStdString(), kit::Bytes(data.begin(), data.end())}});
    return pb;
}

}  // namespace

// Gatekeeper for the D-Bus calls below. With text set, text types alone pass; otherwise graphic
// types pass as well. On false the error reply has already been sent, so the caller just returns
// and must not send another.
bool ServicesProvider::checked(const QByteArray& data, const QString& fullType, bool text) {
    const QString type = baseType(fullType);
    // Size comes first, before the data is scanned or copied to a pasteboard. Data of exactly the
    // limit is accepted.
    if (data.size() > kMaxServiceData) {
        sendErrorReply(QDBusError::LimitsExceeded, "The data is too large.");
        return false;
    }
    if (text ? !isTextType(type) : !(isGraphicType(type) || isTextType(type))) {
        // The type comes from the caller and can have any length, so the reply quotes 80
        // characters of it at most.
        sendErrorReply(QDBusError::InvalidArgs, "Unsupported type: " + fullType.left(80));
        return false;
    }
    if (isTextType(type)) {
        // Text is laid out at once in the window: longer text is refused with a reason.
        if (data.size() > kMaxServiceText) {
            sendErrorReply(QDBusError::LimitsExceeded, "The text is too long (more than 1 MB).");
            return false;
        }
        const QString charset = charsetOf(fullType);
        // us-ascii may pass because ASCII text is valid UTF-8 byte for byte, so the same check
        // below serves both. A type without a charset is taken as UTF-8.
        if (!charset.isEmpty() && charset != "utf-8" && charset != "us-ascii") {
            sendErrorReply(QDBusError::InvalidArgs, "Unsupported character set: " + charset.left(40));
            return false;
        }
        // RTF is exempt since it names its own character encoding inside the data.
        if (type != "text/rtf" && !isUtf8(data)) {
            sendErrorReply(QDBusError::InvalidArgs, "The text is not UTF-8.");
            return false;
        }
    }
    return true;
}

void ServicesProvider::CreateTextBlock(const QByteArray& data, const QString& type) {
    if (!checked(data, type, true)) return;
    if (AppVellix* app = AppVellix::shared())
        app->createTextBlockUserDataError(*servicePasteboard(data, baseType(type)), {}, nullptr);
}

void ServicesProvider::GetEPS(const QByteArray& data, const QString& type) {
    if (!checked(data, type, false)) return;
    std::string error;
    if (AppVellix* app = AppVellix::shared())
        app->getEPSUserDataError(*servicePasteboard(data, baseType(type)), {}, &error);
    // The method's error text becomes a D-Bus error for the caller. The string stays empty when
    // something was placed, and then the ordinary reply goes out.
    if (!error.empty()) sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(error));
}

void ServicesProvider::Autotrace(const QByteArray& data, const QString& type) {
    if (!checked(data, type, false)) return;
    if (AppVellix* app = AppVellix::shared()) app->autotraceUserDataError(*servicePasteboard(data, type), {}, nullptr);
}

void ServicesProvider::TextEffect(const QByteArray& data, const QString& type, const QString& mode) {
    // Stricter than checked(): the type must match exactly, without parameters, since the text
    // effect reads plain text and nothing else.
    if (type != "text/plain") {
        sendErrorReply(QDBusError::InvalidArgs, "Unsupported type: " + type.left(80));
        return;
    }
    if (!checked(data, type, true)) return;
    if (AppVellix* app = AppVellix::shared())
        app->textEffectUserDataError(*servicePasteboard(data, type), mode.left(8).toStdString(), nullptr);
}

QString ServicesProvider::ConvertRTFToHTML(const QByteArray& data, const QString& type) {
    const QString base = baseType(type);
    // Tab-separated text would pass checked() as a text type, but the converter looks for RTF and
    // plain text alone, so it is refused here.
    if (base != "text/rtf" && base != "text/plain") {
        sendErrorReply(QDBusError::InvalidArgs, "Unsupported type: " + type.left(80));
        return {};
    }
    if (!checked(data, type, true)) return {};
    AppVellix* app = AppVellix::shared();
    if (!app) {
        sendErrorReply(QDBusError::Failed, "The program is not ready.");
        return {};
    }
    kit::Pasteboard* pb = servicePasteboard(data, base);
    std::string error;
    // The converter reads its input from pb and writes the HTML back to the same pasteboard, which
    // is why the result is fetched from pb below, once error is known to be empty.
    app->convertRTFToHTMLUserDataError(*pb, {}, &error);
    if (!error.empty()) {
        sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(error));
        return {};
    }
    std::optional<std::string> html = pb->stringForType(kit::StringPboardType);
    return html ? QString::fromStdString(*html) : QString();
}

bool ServicesProvider::registerOn(QDBusConnection connection) {
    if (!connection.isConnected()) {
        std::fprintf(stderr, "Services: no session bus\n");
        return false;
    }
    // Created on the first call that has a connection and reused by later ones, so registering
    // again after unregisterFrom() exports the same object.
    static ServicesProvider* provider = new ServicesProvider;  // kept for the process
    // The object is exported before the name is claimed, so a program that sees the name appear
    // finds the object already there.
    if (!connection.registerObject(objectPath, provider, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "Services: the object cannot be registered\n");
        return false;
    }
    if (!connection.registerService(serviceName)) {
        std::fprintf(stderr, "Services: %s is taken\n", serviceName);
        // Takes back the export, so a failed call leaves nothing registered on the connection.
        connection.unregisterObject(objectPath);
        return false;
    }
    return true;
}

void ServicesProvider::unregisterFrom(QDBusConnection connection) {
    // The reverse order of registerOn(): the name goes first, so new callers stop arriving before
    // the object disappears.
    connection.unregisterService(serviceName);
    connection.unregisterObject(objectPath);
}

}  // namespace pellum
