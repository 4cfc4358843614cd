// Text that another participant sent as a CTCP DATA body. The decoder may refuse anything, but
// what it accepts must come out of the encoder again as the very same body's value.

#include "room/irc/ctcpdata.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const CtcpData::DecodeResult decoded = CtcpData::decode(body);
    if (decoded.status != CtcpData::Status::Ok) {
        if (decoded.value.type() != DataValue::Type::Empty)
            std::abort();
        return 0;
    }
    const DataValue &v = decoded.value;
    if (v.isArray() && v.count() > CtcpData::kMaxElements)
        std::abort();
    const CtcpData::EncodeResult encoded = CtcpData::encode(v);
    if (encoded.status != CtcpData::Status::Ok)
        std::abort();
    const CtcpData::DecodeResult again = CtcpData::decode(encoded.body);
    if (again.status != CtcpData::Status::Ok || !(again.value == v) || again.value.type() != v.type())
        std::abort();
    return 0;
}
