// The numerical side of curve processing: least-squares smoothing and differentiation,
// scaling, whole-point shifts, resampling to an index range, range extremes and the
// adaptive three-point smoothing of depth-profile curves, all in single precision.
#pragma once

#include "acquisition/Data.h"

#include <memory>
#include <span>

// The functions over one input curve return 0 and leave the output untouched when that
// curve has no valid values, else 1. Outputs are written at the input's indexes by the
// rules of CData::Set; an output may be the input itself.

// Quadratic least-squares smoothing over points values (clamped to 3..25; an even
// number acts as one less). The window narrows towards the ends, down to the 1-2-1
// weights at the first and last index. Needs two valid values (0 otherwise).
int SmoothCurve(const CData<float>& input, CData<float>& output, int points);

// Least-squares slope per index step over points values (clamped and narrowed as for
// SmoothCurve). Needs two valid values (0 otherwise).
int DifferentiateCurve(const CData<float>& input, CData<float>& output, int points);

// output[i] = factor x input[i] for every valid index.
int ScaleCurve(const CData<float>& input, CData<float>& output, float factor);

// Moves the values by whole points (positive towards higher indexes), filling the
// vacated end with the end value; a shift of the count or more fills every index with it.
int ShiftCurve(const CData<float>& input, CData<float>& output, int points);

// Replaces the curve by the values of indexes first..last; indexes before 0 take the
// first array value and indexes from the count on the last valid value, or both the
// curve's minimum when padWithMinimum is set.
int ResampleCurve(CData<float>& curve, int first, int last, bool padWithMinimum);

// Extremes over the indexes between i1 and i2 inclusive (either order), the minimum
// from 2^31 and the maximum from 0, so values all below zero give the maximum 0.
// Indexes outside the curve's array are left out.
int CurveMinMax(const CData<float>& curve, float* minimum, float* maximum, int i1, int i2);

// Smooths each curve in place, in order, up to the first with fewer than 5 valid values:
// every inner value moves towards the mean of its neighbours the less, the more it
// stands out of them relative to the value range rangeMinimum..rangeMaximum. Nothing
// changes when the range is empty. Always 1.
int SmoothDepthProfileCurves(std::span<CData<float>* const> curves, float rangeMinimum, float rangeMaximum);
int SmoothDepthProfileCurves(std::span<const std::unique_ptr<CData<float>>> curves, float rangeMinimum,
                             float rangeMaximum);
