// PRecord: carries one page's web record, possibly none, in the page-record list of
// documents of the older format.
#pragma once

#include "canvas/PageHtmlRecord.h"

namespace pellum {

class PRecord : public kit::Object, public kit::Coding {
    KIT_CLASS(PRecord)
public:
    PRecord() = default;
    PRecord* initForPRecord(PageHtmlRecord* record) { pRecord_ = record; return this; }
    PageHtmlRecord* pRecord() const { return pRecord_.get(); }

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    kit::Ref<PageHtmlRecord> pRecord_;
};

}  // namespace pellum
