// PRecord: its archive is the record alone.
#include "canvas/PRecord.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PRecord, kit::Object, 0)

void PRecord::encodeWithCoder(kit::Archiver& coder) const { coder.encode("@", pRecord_); }

void PRecord::initWithCoder(kit::Unarchiver& coder) { coder.decode("@", &pRecord_); }

}  // namespace pellum
