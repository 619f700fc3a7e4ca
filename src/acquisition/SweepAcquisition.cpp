// What the survey and the alignment share: their curves, the revert of processing, the
// annotation insert, the workers' stop and messages, and what their graphs read.
#include "acquisition/SweepAcquisition.h"

#include "graph/Graph.h"

// ---- Worker threads ---------------------------------------------------------------------

void CSweepAcquisition::StopWorkers() { m_workers.StopAll([this] { m_nStopRequest = STOP_NOW; }); }

// A detached acquisition shows no message text.
void CSweepAcquisition::ShowMessage(const QString& text)
{
    if (!IsDetached())
        SetMessageText(text);
}

// ---- Curves -------------------------------------------------------------------------------

CSweepAcquisition::Curve* CSweepAcquisition::GetCurve(int i) const
{
    // The flag chooses the list; an index outside that list gives null.
    return m_bViewProcessed ? GetProcessedCurve(i) : GetRawCurve(i);
}

CSweepAcquisition::Curve* CSweepAcquisition::GetRawCurve(int i) const
{
    // The pointer stays owned by the vector and goes stale once the list is cleared.
    return i >= 0 && i < GetRawCurveCount() ? m_rawCurves[static_cast<size_t>(i)].get() : nullptr;
}

CSweepAcquisition::Curve* CSweepAcquisition::GetProcessedCurve(int i) const
{
    return i >= 0 && i < GetProcessedCurveCount() ? m_processedCurves[static_cast<size_t>(i)].get() : nullptr;
}

CSweepAcquisition::Curve* CSweepAcquisition::GetPreviousSweepCurve() const
{
    // Only the first previous sweep is shown; with none kept the result is null.
    return m_previousSweepCurves.empty() ? nullptr : m_previousSweepCurves.front().get();
}

// ---- Processing -------------------------------------------------------------------------------

int CSweepAcquisition::RevertProcessing(bool redraw)
{
    {
        // Curves, flag and history are cleared together under the data lock.
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_processedCurves.clear();
        m_bProcessed = false;
        ClearHistory();
    }
    // The processed list is now empty, so the view must switch to raw; otherwise GetCurve would
    // return null for every index.
    SetViewProcessed(false);
    if (redraw)
        UpdateGraph();
    // Always reports success.
    return 1;
}

bool CSweepAcquisition::IsProcessed() const { return m_bProcessed; }

CTextAnnotation* CSweepAcquisition::InsertAnnotation(const QString& region)
{
    // A region without a graph gives no annotation.
    CGraph* graph = GetGraph(region);
    return graph ? graph->NewTextAnnotation() : nullptr;
}

// ---- What the graphs read -----------------------------------------------------------------

SurveyCurve CSweepAcquisition::ShownCurve(int index) const { return SweepCurveOf(GetCurve(index)); }

SurveyCurve CSweepAcquisition::PreviousSweepCurve() const { return SweepCurveOf(GetPreviousSweepCurve()); }

SurveyDataState CSweepAcquisition::DataState() const { return DataStateOf(*this); }
