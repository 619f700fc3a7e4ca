// The minima and maxima of a curve's values over blocks of sixteen, of sixteen blocks and
// so on up: the extremes of any index range then come from a few dozen entries instead
// of every value. Writers mark the indexes they change; the next reader rebuilds only the
// blocks those fall in, so a curve filled point by point is extended block by block.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <vector>

class CurveSummary {
public:
    // Values (and entries of the level below) a block holds: 1 << SHIFT.
    static constexpr int SHIFT = 4;
    static constexpr int BLOCK = 1 << SHIFT;

    // The value at index changed (or was added).
    void Invalidate(int index)
    {
        m_dirtyFrom = std::min(m_dirtyFrom, index);
        m_dirtyTo = std::max(m_dirtyTo, index);
    }
    void Invalidate(int from, int to)
    {
        if (from > to)
            return;
        m_dirtyFrom = std::min(m_dirtyFrom, from);
        m_dirtyTo = std::max(m_dirtyTo, to);
    }
    // Every value may have changed.
    void InvalidateAll()
    {
        m_dirtyFrom = 0;
        m_dirtyTo = INT_MAX;
    }

    // Brings the blocks up to values[0..count - 1]: the blocks of changed values, and
    // those a change of the count adds, cuts or leaves partly filled.
    void Update(const float* values, int count)
    {
        count = std::max(count, 0);
        if (count != m_count) {
            const int kept = std::min(m_count, count);
            Invalidate(kept > 0 ? kept - 1 : 0, count - 1);
            m_count = count;
            Resize();
        }
        if (m_dirtyFrom > m_dirtyTo || count == 0) {
            Clean();
            return;
        }
        int from = std::max(m_dirtyFrom, 0), to = std::min(m_dirtyTo, count - 1);
        Clean();
        if (from > to)
            return;
        // Level 0 from the values, each level above from the one below.
        int below = count;
        for (size_t level = 0; level < m_low.size(); ++level) {
            from >>= SHIFT;
            to >>= SHIFT;
            std::vector<float>& low = m_low[level];
            std::vector<float>& high = m_high[level];
            const float* lows = level == 0 ? values : m_low[level - 1].data();
            const float* highs = level == 0 ? values : m_high[level - 1].data();
            for (int b = from; b <= to; ++b) {
                Lanes lo = {kNone, kNone, kNone, kNone}, hi = -lo;
                const int end = std::min((b + 1) << SHIFT, below);
                int i = b << SHIFT;
                for (; i + 4 <= end; i += 4) {
                    Lanes l, h;
                    std::memcpy(&l, lows + i, sizeof l);
                    std::memcpy(&h, highs + i, sizeof h);
                    lo = l < lo ? l : lo;
                    hi = h > hi ? h : hi;
                }
                for (; i < end; ++i)
                    Combine(lows[i], highs[i], lo, hi);
                float mn = kNone, mx = -kNone;
                for (int k = 0; k < 4; ++k) {
                    mn = lo[k] < mn ? lo[k] : mn;
                    mx = hi[k] > mx ? hi[k] : mx;
                }
                low[size_t(b)] = mn;
                high[size_t(b)] = mx;
            }
            below = (below + BLOCK - 1) >> SHIFT;
        }
    }

    // Narrows *lo and widens *hi to values[first..last] (inside the count last updated;
    // size: elements readable at values, at least that count), comparing as a plain
    // scan from *lo and *hi does: NaN is left out.
    void Extremes(const float* values, int size, int first, int last, float* lo, float* hi) const
    {
        (void)size; // only values[first..last] are read
        Lanes low = {kNone, kNone, kNone, kNone}, high = -low;
        int a = first, b = last;
        // The ends of the range at each level, and the whole blocks between them from
        // the level above while there are at least two of them.
        for (size_t level = 0;; ++level) {
            const float* lows = level == 0 ? values : m_low[level - 1].data();
            const float* highs = level == 0 ? values : m_high[level - 1].data();
            const int innerA = (a + BLOCK - 1) & ~(BLOCK - 1), innerB = (b + 1) & ~(BLOCK - 1);
            if (level >= m_low.size() || innerB - innerA < 2 * BLOCK) {
                if (level == 0)
                    Span<true>(lows, highs, a, b + 1, low, high);
                else
                    Span<false>(lows, highs, a, b + 1, low, high);
                break;
            }
            if (level == 0) {
                Span<true>(lows, highs, a, innerA, low, high);
                Span<true>(lows, highs, innerB, b + 1, low, high);
            } else {
                Span<false>(lows, highs, a, innerA, low, high);
                Span<false>(lows, highs, innerB, b + 1, low, high);
            }
            a = innerA >> SHIFT;
            b = (innerB >> SHIFT) - 1;
        }
        float mn = *lo, mx = *hi;
        for (int k = 0; k < 4; ++k) {
            mn = low[k] < mn ? low[k] : mn;
            mx = high[k] > mx ? high[k] : mx;
        }
        *lo = mn;
        *hi = mx;
    }

private:
    // The extremes of a block holding no number: every value compares past them.
    static constexpr float kNone = std::numeric_limits<float>::infinity();

    using Lanes = float __attribute__((vector_size(16)));

    static void Combine(float lowValue, float highValue, Lanes& low, Lanes& high)
    {
        low[0] = lowValue < low[0] ? lowValue : low[0];
        high[0] = highValue > high[0] ? highValue : high[0];
    }

    // Entries from..end - 1: four lanes at a time, the last four read again where the
    // count is not a multiple of four (an extreme taken twice is the same extreme), one by
    // one below four. Same: the lows and the highs are one array (the values).
    template <bool Same>
    static void Span(const float* lows, const float* highs, int from, int end, Lanes& low, Lanes& high)
    {
        const int n = end - from;
        if (n < 4) {
            for (int i = from; i < end; ++i)
                Combine(lows[i], highs[i], low, high);
            return;
        }
        auto take = [&](int i) {
            Lanes l, h;
            std::memcpy(&l, lows + i, sizeof l);
            if (Same)
                h = l;
            else
                std::memcpy(&h, highs + i, sizeof h);
            low = l < low ? l : low;
            high = h > high ? h : high;
        };
        int i = from;
        for (; i + 4 <= end; i += 4)
            take(i);
        if (i < end)
            take(end - 4);
    }

    void Clean()
    {
        m_dirtyFrom = INT_MAX;
        m_dirtyTo = -1;
    }

    // One level per factor of sixteen, up to a level of a single block.
    void Resize()
    {
        size_t levels = 0;
        for (int n = m_count; n > 1; n = (n + BLOCK - 1) >> SHIFT)
            ++levels;
        m_low.resize(levels);
        m_high.resize(levels);
        int n = m_count;
        for (size_t level = 0; level < levels; ++level) {
            n = (n + BLOCK - 1) >> SHIFT;
            // Whole blocks of entries, so that a block can always be read in lanes; the
            // entries past the level's own are never taken.
            const size_t padded = size_t((n + BLOCK - 1) & ~(BLOCK - 1));
            m_low[level].resize(padded);
            m_high[level].resize(padded);
        }
    }

    int m_count = 0;
    int m_dirtyFrom = 0;
    int m_dirtyTo = INT_MAX;
    std::vector<std::vector<float>> m_low;
    std::vector<std::vector<float>> m_high;
};
