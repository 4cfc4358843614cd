/*
 * Builds tagged values through one factory for each type and reads them back with checks on the
 * tag. Scalars and arrays share one 32-bit element list, so the tag alone tells a scalar from a
 * one-element array.
 */
#include "room/data/datavalue.h"

DataValue DataValue::int16(qint16 value)
{
    DataValue v;
    v.m_type = Type::Int16;
    v.m_elements = {value};
    return v;
}

DataValue DataValue::int32(qint32 value)
{
    DataValue v;
    v.m_type = Type::Int32;
    v.m_elements = {value};
    return v;
}

DataValue DataValue::text(const QString &value)
{
    DataValue v;
    v.m_type = Type::Text;
    v.m_text = value;
    return v;
}

DataValue DataValue::int16Array(const QVector<qint16> &elements, qint32 lowerBound)
{
    DataValue v;
    v.m_type = Type::Int16Array;
    v.m_lowerBound = lowerBound;
    v.m_elements.reserve(elements.size());
    // Each element is widened to 32 bits; the tag still records that they came from 16.
    for (qint16 e : elements)
        v.m_elements.append(e);
    return v;
}

DataValue DataValue::int32Array(const QVector<qint32> &elements, qint32 lowerBound)
{
    DataValue v;
    v.m_type = Type::Int32Array;
    v.m_lowerBound = lowerBound;
    v.m_elements = elements;
    return v;
}

std::optional<qint32> DataValue::integer() const
{
    if (m_type != Type::Int16 && m_type != Type::Int32)
        return std::nullopt;
    return m_elements.value(0);
}

std::optional<qint32> DataValue::element(qint64 index) const
{
    if (!isArray())
        return std::nullopt;
    // Worked out in 64 bits so that extreme indices cannot wrap. With lower bound 1, index 1 gives
    // offset 0.
    const qint64 offset = index - m_lowerBound;
    if (offset < 0 || offset >= m_elements.size())
        return std::nullopt;
    return m_elements.at(static_cast<int>(offset));
}

bool DataValue::operator==(const DataValue &other) const
{
    // The tag counts, so int16(1) and int32(1) differ.
    return m_type == other.m_type && m_lowerBound == other.m_lowerBound
        && m_elements == other.m_elements && m_text == other.m_text;
}
