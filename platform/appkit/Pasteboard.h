// Pasteboard: the desktop clipboard and named in-process pasteboards. Each type is a MIME
// type. A writer declares its types with an owner that makes a type's data when a reader
// first asks for it; the change count grows with every declaration (and, for the general
// pasteboard, whenever another program takes the clipboard).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

class QMimeData;

namespace kit {

extern const char* const PostScriptPboardType;  // application/postscript
extern const char* const TIFFPboardType;        // image/tiff
extern const char* const RTFPboardType;         // text/rtf
extern const char* const StringPboardType;      // text/plain
extern const char* const PNGPboardType;         // image/png
extern const char* const FilenamesPboardType;   // text/uri-list
extern const char* const ColorPboardType;       // application/x-color

class Pasteboard : public Object {
    KIT_CLASS(Pasteboard)
public:
    using Bytes = std::vector<std::uint8_t>;
    // Makes the data of one declared type on demand; it calls setDataForType.
    using Owner = std::function<void(Pasteboard& pasteboard, const std::string& type)>;

    // Data larger than this is not read (nor given to a reader).
    static constexpr std::size_t maxDataSize = 256u << 20;

    // The system clipboard.
    static Pasteboard* general();
    // An in-process pasteboard of that name, made on first use and kept.
    static Pasteboard* named(const std::string& name);

    const std::string& name() const { return name_; }
    bool isGeneral() const { return general_; }

    // Replaces the contents by the declared types (without data yet); answers the new
    // change count.
    int declareTypesOwner(const std::vector<std::string>& types, Owner owner);
    // Adds types to our current contents (their data set by the caller or made by the
    // owner); false when the contents are not ours.
    bool addTypesOwner(const std::vector<std::string>& types, Owner owner);
    // Sets one declared type's data; false when the type was not declared.
    bool setDataForType(const Bytes& data, const std::string& type);
    bool setStringForType(const std::string& text, const std::string& type);
    // The offered types in the writer's order.
    std::vector<std::string> types() const;
    // The data of one type, made by the owner when needed; nothing when the type is not
    // offered, no data came or the data exceeds maxDataSize.
    std::optional<Bytes> dataForType(const std::string& type);
    std::optional<std::string> stringForType(const std::string& type);
    int changeCount() const;

    // Puts foreign contents on the pasteboard, as another program would (tests).
    void setForeignData(const std::map<std::string, Bytes>& data);

    explicit Pasteboard(const std::string& name = {}, bool general = false);
    ~Pasteboard() override;

private:
    class LazyData;
    friend class LazyData;
    const QMimeData* current() const;
    void publish(QMimeData* data);

    std::string name_;
    bool general_ = false;
    int changeCount_ = 0;
    QMimeData* local_ = nullptr;  // the contents of a named pasteboard
    LazyData* mine_ = nullptr;    // our contents while we own the clipboard
};

}  // namespace kit
