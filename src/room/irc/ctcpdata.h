#pragma once

#include "room/data/datavalue.h"

#include <QString>

// A data value as the body of a CTCP DATA message (the text between the \x01 delimiters):
//
//   body     = "DATA" " " type [ " " payload ]
//   type     = "2" / "3" / "8" / "8194" / "8195"            (written exactly so)
//   2, 3     : payload = integer                             (16-bit, 32-bit range)
//   8        : payload = the text with CTCP low-level quoting (may be empty)
//   8194/8195: payload = lower-bound *( " " integer )       (elements 16-bit / 32-bit)
//   integer  = [ "-" ] 1*DIGIT                               (ASCII digits only)
//
// Single spaces only: no leading, trailing or doubled spaces where numbers are expected.
// Examples: "DATA 2 1", "DATA 8 hello", "DATA 8194 0 0 1 7 1755 3255".
namespace CtcpData {

constexpr auto kCommand = "DATA";
// More elements than this cannot fit in one IRC line anyway.
constexpr int kMaxElements = 256;

enum class Status {
    Ok,
    NotData,          // not a DATA body
    UnknownType,      // a type missing from the table above, or written otherwise
    EmptyValue,       // encoding an empty value
    BadInteger,       // not [-]digits, or a missing number
    OutOfRange,       // a number outside its type's range
    BadSeparator,     // spaces where they do not belong
    BadQuoting,       // an M-QUOTE followed by something else
    BadText,          // text holding \x01 (it would end the CTCP message) or broken UTF-16
    TooManyElements,
    BadBounds,        // lower bound plus element count leaves the 32-bit index range
};

struct EncodeResult
{
    Status status = Status::EmptyValue;
    QString body; // "DATA <type> <payload>", only when status is Ok
};

struct DecodeResult
{
    Status status = Status::NotData;
    DataValue value;
};

EncodeResult encode(const DataValue &value);
DecodeResult decode(QStringView body);

}
