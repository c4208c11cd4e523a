// Animation parameter files ("pmovie"): an archive whose root object is one
// AnimationRecord, or the older plain layout of the record's value lists alone.
#pragma once

#include <string>

#include "model/AnimationRecord.h"

namespace pellum {

// The most a parameter file may hold: a record is a few hundred bytes.
constexpr std::size_t kMaxParamsFile = 1 << 16;

// The record of the file; null, with the reason, for a file that cannot be read, a
// damaged file of either layout, or an archive whose root is not a record.
kit::Ref<AnimationRecord> readAnimationParamsFile(const std::string& path, std::string* why = nullptr);

// Writes the record as the file's root object, the file replaced whole; raises
// kit::FileError when it cannot be written.
void writeAnimationParamsFile(const AnimationRecord& record, const std::string& path);

}  // namespace pellum
