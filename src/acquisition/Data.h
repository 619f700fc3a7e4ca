// CData: the values of one curve with a running minimum, maximum and count of valid
// values, and its archive block. Every curve of the program is a CData<float>.
#pragma once

#include "acquisition/AcquisitionTypes.h"
#include "graph/CurveSummary.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

template <typename T>
class CData : public platform::CObject {
public:
    // The array grows by at least this many elements at a time.
    static constexpr int GROWTH_STEP = 25;
    static constexpr int DEFAULT_SIZE = 50;

    // The extremes of a curve without valid values: 2^31 and -2^31 for float.
    static constexpr T UnsetMinimum() { return static_cast<T>(2147483647); }
    static constexpr T UnsetMaximum() { return static_cast<T>(-2147483646); }

    class CSequentialStore;

    CData() : CData(DEFAULT_SIZE) {}
    explicit CData(int size) : m_values(size > 0 ? static_cast<size_t>(size) : 0) {}
    CData(const CData& other) : platform::CObject() { CopyFrom(other); }
    ~CData() override = default;

    CData& operator=(const CData& other)
    {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }

    // The value at index, which must lie inside the array (not only below the count).
    // Outside it the read fails: the result is 0 and *ok, when given, is false.
    T GetAt(int index, bool* ok = nullptr) const
    {
        const bool inside = index >= 0 && index < GetSize();
        if (ok)
            *ok = inside;
        return inside ? m_values[static_cast<size_t>(index)] : T(0);
    }

    T GetMinimum() const { return m_minimum; }
    T GetMaximum() const { return m_maximum; }
    int GetCount() const { return m_count; }
    // Elements in the array; those from the count on are not valid values.
    int GetSize() const { return static_cast<int>(m_values.size()); }
    // The array itself, for readers that walk many values.
    const T* GetData() const { return m_values.data(); }
    // The block extremes of the valid values, for readers that want the extremes of
    // many ranges; brought up to date by the reader (CurveSummary::Update) under the
    // lock that guards the values.
    CurveSummary* GetSummary() const { return &m_summary; }

    // Stores value at index. An index outside the array appends the value at the count
    // instead. An index at or beyond the count makes every index up to it valid. When
    // the value replaced was the minimum or the maximum the valid values are rescanned;
    // otherwise the extremes only widen to take in the new value. Returns the value.
    T Set(T value, int index)
    {
        if (Place(value, index))
            RecalcMinMax();
        else
            Widen(value);
        return value;
    }

    // Running mean: stores ((n - 1) x old + value) / n (single precision) at index by
    // the rules of Set, so n = 1 overwrites the old value. An append stores value itself.
    // Returns the value stored.
    T Average(T value, int n, int index)
    {
        if (index >= 0 && index < GetSize()) {
            const float old = static_cast<float>(m_values[static_cast<size_t>(index)]);
            value = static_cast<T>(((static_cast<float>(n) - 1.0f) * old + static_cast<float>(value))
                                   / static_cast<float>(n));
        }
        return Set(value, index);
    }

    // Extremes over first..last inclusive, from 2^31 and -2^31; indexes outside the
    // array are left out.
    void MinMaxInRange(int first, int last, T* min, T* max) const
    {
        MinMaxOfRange(m_values.data(), GetSize(), first, last, min, max);
    }

    // Index of the largest value over first..last inclusive (the first of equal maxima);
    // last when no value exceeds -2^31. Indexes outside the array are left out.
    int ArgMax(int first, int last, T* max) const
    {
        T hi = UnsetMaximum();
        int at = last;
        const int from = std::max(first, 0);
        const int to = std::min(last, GetSize() - 1);
        for (int i = from; i <= to; ++i) {
            const T v = m_values[static_cast<size_t>(i)];
            if (v > hi) {
                hi = v;
                at = i;
            }
        }
        *max = hi;
        return at;
    }

    // Rescans the valid values for their extremes.
    void RecalcMinMax()
    {
        T lo = UnsetMinimum();
        T hi = UnsetMaximum();
        ScanMinMax(&lo, &hi);
        m_minimum = lo;
        m_maximum = hi;
    }

    // No values at all: size 0, count 0, extremes unset.
    void Clear()
    {
        std::vector<T>().swap(m_values);
        m_count = 0;
        m_summary.InvalidateAll();
        m_minimum = UnsetMinimum();
        m_maximum = UnsetMaximum();
    }

    // The block: int version 0, int count, minimum, maximum, then count values. Loading
    // takes the stored extremes as they are and sizes the array to the count; a count
    // that is negative or runs past the data throws CArchiveException and leaves the
    // curve as it was.
    void Serialize(platform::CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The values go out as one block of their in-memory bytes, which are the
            // stored form on the little-endian machines the program runs on.
            const size_t bytes = sizeof(T) * static_cast<size_t>(m_count);
            ar.Reserve(4 * sizeof(int32_t) + bytes);
            ar << int32_t(0) << int32_t(m_count) << m_minimum << m_maximum;
            if (bytes > 0)
                ar.Write(m_values.data(), bytes);
            return;
        }
        int32_t version = 0;
        int32_t count = 0;
        T min{};
        T max{};
        ar >> version >> count >> min >> max;
        if (count < 0)
            throw platform::CArchiveException(platform::CArchiveException::badCount, "negative curve length");
        ar.CheckCount(static_cast<uint64_t>(count), sizeof(T));
        std::vector<T> values(static_cast<size_t>(count));
        if (!values.empty())
            ar.Read(values.data(), sizeof(T) * values.size());
        m_values.swap(values);
        m_count = count;
        m_summary.InvalidateAll();
        m_minimum = min;
        m_maximum = max;
    }

private:
    void CopyFrom(const CData& other)
    {
        m_values.assign(other.m_values.size(), T(0));
        std::copy_n(other.m_values.begin(), other.m_count, m_values.begin());
        m_summary.InvalidateAll();
        m_minimum = other.m_minimum;
        m_maximum = other.m_maximum;
        m_count = other.m_count;
    }

    // Writes value as Set does, without touching the extremes. True when the value
    // replaced was the minimum or the maximum, so a rescan is due; false when widening
    // the extremes by the value is enough.
    bool Place(T value, int index)
    {
        if (index < 0 || index >= GetSize()) {
            if (m_count >= GetSize()) {
                if (m_values.size() == m_values.capacity())
                    m_values.reserve(m_values.size() + std::max<size_t>(GROWTH_STEP, m_values.size() / 2));
                m_values.resize(static_cast<size_t>(m_count) + 1);
            }
            m_values[static_cast<size_t>(m_count)] = value;
            m_summary.Invalidate(m_count);
            ++m_count;
            return false;
        }
        if (index >= m_count)
            m_count = index + 1;
        m_summary.Invalidate(index);
        T& slot = m_values[static_cast<size_t>(index)];
        const bool extreme = slot == m_minimum || slot == m_maximum;
        slot = value;
        return extreme;
    }

    // Narrows *lo and widens *hi to the valid values, with the comparisons of Set.
    void ScanMinMax(T* lo, T* hi) const
    {
        const T* v = m_values.data();
        int i = 0;
        T min = *lo;
        T max = *hi;
        if constexpr (std::is_same_v<T, float>) {
            // Curves of a hundred thousand values are rescanned after every processing
            // step: keep eight running extremes side by side in two vector registers,
            // each lane comparing exactly as the plain loop below does.
            using Lanes = float __attribute__((vector_size(16)));
            Lanes min0 = {min, min, min, min}, min1 = min0;
            Lanes max0 = {max, max, max, max}, max1 = max0;
            for (; i + 8 <= m_count; i += 8) {
                Lanes a, b;
                std::memcpy(&a, v + i, sizeof a);
                std::memcpy(&b, v + i + 4, sizeof b);
                min0 = a < min0 ? a : min0;
                min1 = b < min1 ? b : min1;
                max0 = a > max0 ? a : max0;
                max1 = b > max1 ? b : max1;
            }
            for (int k = 0; k < 4; ++k) {
                min = min0[k] < min ? min0[k] : min;
                min = min1[k] < min ? min1[k] : min;
                max = max0[k] > max ? max0[k] : max;
                max = max1[k] > max ? max1[k] : max;
            }
        }
        for (; i < m_count; ++i) {
            min = v[i] < min ? v[i] : min;
            max = v[i] > max ? v[i] : max;
        }
        *lo = min;
        *hi = max;
    }

    void Widen(T value)
    {
        m_maximum = value > m_maximum ? value : m_maximum;
        m_minimum = value < m_minimum ? value : m_minimum;
    }

    std::vector<T> m_values;
    T m_minimum = UnsetMinimum();
    T m_maximum = UnsetMaximum();
    int m_count = 0;
    // Not part of the curve's value: a copy starts its own.
    mutable CurveSummary m_summary;
};

// Stores values at successive indexes from a first one, with the same result as one
// Set call per value. Set rescans every valid value each time it replaces an extreme,
// which makes a whole-curve write quadratic when many values equal an extreme. But once
// the extremes match the valid values, every later Set of the sequence keeps them so
// (it only ever makes the index it writes valid), so from then on the values are just
// stored and one rescan when the store finishes gives the same minimum and maximum. They
// match at the start on a fresh curve and on a curve written this way; on any other the
// values are stored one by one as Set would, until Set would first rescan.
template <typename T>
class CData<T>::CSequentialStore {
public:
    explicit CSequentialStore(CData& data, int first = 0) : m_data(data), m_next(first)
    {
        // A first index inside the array but beyond the count would make unwritten
        // values valid.
        if (first <= data.m_count || first >= data.GetSize()) {
            T lo = UnsetMinimum(), hi = UnsetMaximum();
            data.ScanMinMax(&lo, &hi);
            m_rescanDue = lo == data.m_minimum && hi == data.m_maximum;
        }
    }
    CSequentialStore(const CSequentialStore&) = delete;
    CSequentialStore& operator=(const CSequentialStore&) = delete;
    ~CSequentialStore() { Finish(); }

    void Put(T value)
    {
        const bool extreme = m_data.Place(value, m_next++);
        if (!m_rescanDue) {
            if (extreme)
                m_rescanDue = true;
            else
                m_data.Widen(value);
        }
    }

    void Put(const T* values, int n)
    {
        int i = 0;
        while (i < n && !m_rescanDue)
            Put(values[i++]);
        if (i == n)
            return;
        // From here on only the values and the count change: copy what lies inside the
        // array in one go and append the rest.
        const int inside = m_next >= 0 ? std::clamp(m_data.GetSize() - m_next, 0, n - i) : 0;
        if (inside > 0) {
            std::memcpy(m_data.m_values.data() + m_next, values + i, sizeof(T) * static_cast<size_t>(inside));
            m_data.m_summary.Invalidate(m_next, m_next + inside - 1);
            m_next += inside;
            m_data.m_count = std::max(m_data.m_count, m_next);
            i += inside;
        }
        while (i < n)
            Put(values[i++]);
    }

    // Makes room for an array of size elements, so appending up to it allocates once.
    void Reserve(int size)
    {
        if (size > 0)
            m_data.m_values.reserve(static_cast<size_t>(size));
    }

    // Brings the extremes up to date; the destructor calls it too.
    void Finish()
    {
        if (m_rescanDue) {
            m_data.RecalcMinMax();
            m_rescanDue = false;
        }
    }

private:
    CData& m_data;
    int m_next;
    bool m_rescanDue = false;
};

extern template class CData<float>;
