// CSweepAcquisition: what the survey and the alignment share, both one energy window
// swept point by point: the raw, processed and previous-sweep curves and their reading,
// the processed flag and its revert, the annotation insert, the point bookkeeping, the
// sweep worker's threads and what every sweep's graph reads of them.
#pragma once

#include "acquisition/Acquisition.h"
#include "acquisition/CurveArray.h"
#include "acquisition/Data.h"
#include "graph/SweepGraphSource.h"
#include "platform/WorkerThreads.h"

#include <QString>

#include <atomic>
#include <mutex>

class CSweepAcquisition : public CAcquisition, public virtual ISweepGraphSource {
public:
    using Curve = CData<float>;

    // ---- Operations of the base ----------------------------------------------------
    // Drops the processed curves and the history and shows the raw curves (redrawn when
    // asked). 1.
    int RevertProcessing(bool redraw) override;
    bool IsProcessed() const override;
    // A new text annotation on the graph, edited first; nullptr without one.
    CTextAnnotation* InsertAnnotation(const QString& region) override;

    // ---- Curves (read them with DataMutex held) ------------------------------------------
    // The shown set: processed curve i while the view shows processed data, else raw.
    Curve* GetCurve(int i) const;
    Curve* GetRawCurve(int i) const;
    int GetRawCurveCount() const { return static_cast<int>(m_rawCurves.size()); }
    Curve* GetProcessedCurve(int i) const;
    int GetProcessedCurveCount() const { return static_cast<int>(m_processedCurves.size()); }
    // Previous-sweep curve 0, or nullptr.
    Curve* GetPreviousSweepCurve() const;

    // ---- What every sweep's graph reads ----------------------------------------------------
    std::recursive_mutex& CurveLock() const override { return DataMutex(); }
    SurveyCurve ShownCurve(int index) const override;
    SurveyCurve PreviousSweepCurve() const override;
    int SweepPoints() const override { return m_nPoints; }
    int LastStoredPoint() const override { return m_nLastStored; }
    bool IsSweeping() const override { return m_bAcquiring; }
    SurveyDataState DataState() const override;

    // ---- Fields ------------------------------------------------------------------------
    // Written by the worker and read by the UI thread, hence atomic.
    QString m_strName;                      // element or region name; empty for a plain survey and an alignment
    std::atomic<int> m_nLastStored{0};      // last stored point of the sweep; -1 (after a replay) asks for a full redraw
    int m_nCurrentCurve = 0;                // raw curve being acquired
    CQuillonDoc* m_pNotifyTarget = nullptr; // wParam of the progress messages; none sends no progress
    std::atomic<int> m_nPoints{0};          // points per sweep
    std::atomic<bool> m_bProcessed{false};  // processed curves exist

protected:
    // Asks a running worker to stop now, lets it end without reporting to the windows,
    // and joins every worker this acquisition started. Every class of the survey and
    // the alignment calls it first in its destructor, so no worker runs on a partly
    // destroyed acquisition.
    void StopWorkers();
    // While set, the worker sends no text and no progress (the acquisition is being
    // deleted).
    bool IsDetached() const { return m_workers.IsStopping(); }
    // The message pane text, unless the acquisition is being deleted.
    void ShowMessage(const QString& text);

    CurveArray m_rawCurves;
    CurveArray m_processedCurves;
    CurveArray m_previousSweepCurves;
    // The sweep workers; each class starts its own worker procedure on them.
    CWorkerThreads m_workers;
};
