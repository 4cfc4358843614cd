#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include <optional>

// One value of game data as it crosses a room: a tagged variant that keeps its Automation type
// code, so that a receiver can tell a 16-bit integer from a 32-bit one and an array of 16-bit
// integers from anything else. Arrays are one-dimensional and keep their lower bound.
//
// @code
//   auto move = DataValue::int16Array({0, 1, 7, 1755, 3255});
//   if (move.type() == DataValue::Type::Int16Array && move.element(0) == 0) { ... }
// @endcode
class DataValue
{
public:
    enum class Type : quint16 {
        Empty = 0,
        Int16 = 2,
        Int32 = 3,
        Text = 8,
        Int16Array = 8194, // VT_ARRAY | VT_I2
        Int32Array = 8195, // VT_ARRAY | VT_I4
    };

    DataValue() = default;

    static DataValue int16(qint16 value);
    static DataValue int32(qint32 value);
    static DataValue text(const QString &value);
    static DataValue int16Array(const QVector<qint16> &elements, qint32 lowerBound = 0);
    static DataValue int32Array(const QVector<qint32> &elements, qint32 lowerBound = 0);

    Type type() const { return m_type; }
    quint16 typeCode() const { return static_cast<quint16>(m_type); }
    bool isArray() const { return m_type == Type::Int16Array || m_type == Type::Int32Array; }

    // Scalars: the integer of an Int16 or Int32 value.
    std::optional<qint32> integer() const;
    QString textValue() const { return m_text; }

    // Arrays: bounds and elements, addressed by the array's own indices (lowerBound() first).
    qint32 lowerBound() const { return m_lowerBound; }
    int count() const { return m_elements.size(); }
    std::optional<qint32> element(qint64 index) const;
    const QVector<qint32> &elements() const { return m_elements; }

    bool operator==(const DataValue &other) const;
    bool operator!=(const DataValue &other) const { return !(*this == other); }

private:
    Type m_type = Type::Empty;
    qint32 m_lowerBound = 0;
    QVector<qint32> m_elements; // the array's elements, or the scalar integer as its only element
    QString m_text;
};

Q_DECLARE_METATYPE(DataValue)
