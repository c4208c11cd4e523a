// The product's preferences object: the generic defaults plus the product's own.
#pragma once

#include "app/DefaultsTB.h"

namespace pellum {

class DefaultsPL : public DefaultsTB {
    KIT_CLASS(DefaultsPL)
public:
    // The generic keys (DefaultsTB) first, then the product keys, in registration order.
    static void loadDictionary(kit::UserDefaults::Table& dictionary);

    // Registers every key with the standard defaults, once per process, then lets
    // colours keep alpha only when "AllowAlpha" is set.
    static void initialize();
    // The same registration into the given defaults object (every call).
    static void registerWith(kit::UserDefaults& defaults);

    static DefaultsPL* sharedInstance();
    static DefaultsPL* new_() { return sharedInstance(); }

protected:
    void buildPage(int page, QGridLayout* form) override;

private:
    friend class DefaultsTB;
    DefaultsPL() = default;
};

}  // namespace pellum
