// Random version files: parsing never fails hard, and what it accepts is
// consistent with itself.
#include "UpdateInfo.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const UpdateInfo info = UpdateInfo::parse(body);
    if (info.ok) {
        // Accepted means four numbers and a web link.
        if (info.versionString.count(QLatin1Char('.')) != 3 || !UpdateInfo::isWebLink(info.downloadLink))
            std::abort();
    }
    return 0;
}
