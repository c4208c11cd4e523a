// The user defaults database: a registration domain in memory and the user's own
// values, kept in a file under $XDG_CONFIG_HOME/Pellum/ and written at every change.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

class UserDefaults {
public:
    using Bytes = std::vector<std::uint8_t>;
    using StringArray = std::vector<std::string>;
    // One stored value: absent, string, integer, float, boolean, data or array of strings.
    using Value =
        std::variant<std::monostate, std::string, std::int64_t, double, bool, Bytes, StringArray>;
    // Keys and values in the order they are given.
    using Table = std::vector<std::pair<std::string, Value>>;

    // The process's defaults, over defaultFolder(); made on first use.
    static UserDefaults& standardUserDefaults();
    // $XDG_CONFIG_HOME/Pellum, or ~/.config/Pellum when that is unset or not absolute.
    static std::string defaultFolder();

    // Defaults kept in folder/Defaults; reads the file when there is one.
    explicit UserDefaults(std::string folder);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& folder() const { return folder_; }
    // The file the user's values live in.
    std::string path() const;

    // Adds values to the registration domain (memory only); a later value for the
    // same key replaces an earlier one.
    void registerDefaults(const Table& table);

    // The user's value, else the registered one; null when the key has neither.
    const Value* objectForKey(std::string_view key) const;
    // The user's value only.
    const Value* persistentObjectForKey(std::string_view key) const;

    // Typed reads. Strings convert: "yes"/"no" in any case and decimal text for
    // booleans, decimal text for numbers. A missing or unconvertible value reads as
    // 0, NO, or empty.
    std::string stringForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const { return static_cast<float>(doubleForKey(key)); }
    bool boolForKey(std::string_view key) const;
    Bytes dataForKey(std::string_view key) const;
    StringArray stringArrayForKey(std::string_view key) const;

    // Writes to the user's domain; each one is saved at once (synchronize).
    void setObjectForKey(Value value, std::string_view key);
    void setStringForKey(std::string value, std::string_view key) {
        setObjectForKey(std::move(value), key);
    }
    void setIntegerForKey(std::int64_t value, std::string_view key) { setObjectForKey(value, key); }
    void setDoubleForKey(double value, std::string_view key) { setObjectForKey(value, key); }
    void setFloatForKey(float value, std::string_view key) {
        setObjectForKey(static_cast<double>(value), key);
    }
    void setBoolForKey(bool value, std::string_view key) { setObjectForKey(value, key); }
    void setDataForKey(Bytes value, std::string_view key) {
        setObjectForKey(std::move(value), key);
    }
    void setStringArrayForKey(StringArray value, std::string_view key) {
        setObjectForKey(std::move(value), key);
    }
    void removeObjectForKey(std::string_view key);

    // Writes the user's domain to its file (temporary file, fsync, rename). NO, with a
    // line on stderr, when the file cannot be written; the values stay in memory.
    bool synchronize();

    // The file format. parse throws std::runtime_error naming the line at fault.
    static std::string serialize(const std::map<std::string, Value, std::less<>>& values);
    static std::map<std::string, Value, std::less<>> parse(std::string_view text);

private:
    void load();
    void keepDamagedFile(const std::string& reason);

    std::string folder_;
    // The file exists but could not be read or set aside: it is never replaced.
    bool unreadable_ = false;
    std::map<std::string, Value, std::less<>> registered_;
    std::map<std::string, Value, std::less<>> user_;
};

}  // namespace kit
