// Seed inputs for the fuzz targets: with PELLUM_SEED_CORPUS set to the project's
// fuzz/corpus folder, the archive tests write the archives they make into it.
#pragma once

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

#include "platform/foundation/Archiver.h"

namespace pellum {

// Every archive is a seed of the unarchiver's too.
inline void writeSeed(const char* target, const std::string& name, const kit::Bytes& data) {
    const char* root = std::getenv("PELLUM_SEED_CORPUS");
    if (!root || !*root) return;
    for (QString t : {QString(target), QString("unarchiver")}) {
        QString dir = QString(root) + "/" + t;
        QDir().mkpath(dir);
        QFile f(dir + "/" + QString::fromStdString(name));
        if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
    }
}

// The archive as if written by the class's superclass: a test's writer class drops out of
// the class chain (its entry: a new-class mark, the name's length and text, the version).
inline kit::Bytes withoutClass(kit::Bytes data, const std::string& name) {
    std::string entry = std::string(1, '\x01') + char(name.size()) + name;
    std::string text(data.begin(), data.end());
    auto at = text.find(entry);
    if (at != std::string::npos) data.erase(data.begin() + long(at), data.begin() + long(at + entry.size() + 4));
    return data;
}

}  // namespace pellum
