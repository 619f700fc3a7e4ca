// What an acquisition asks of the document that started its run, which lies above the
// acquisitions: the multiplier voltage that the later points of a multi-point run take
// from its first point. The application answers for its documents.
#pragma once

class CQuillonDoc;

class IAcquisitionDocuments {
public:
    virtual ~IAcquisitionDocuments() = default;
    // Records the first point's multiplier voltage in the document.
    virtual void SetSequenceMultiplierVoltage(CQuillonDoc* document, float volts) = 0;
    // The document's recorded voltage; false (volts untouched) unless a multi-point run
    // of two or more points is under way.
    virtual bool GetSequenceMultiplierVoltage(CQuillonDoc* document, float& volts) const = 0;
};

// The documents' side in use, or nullptr before the application set one (then nothing
// is recorded and no voltage is given).
IAcquisitionDocuments* AcquisitionDocuments();
void SetAcquisitionDocuments(IAcquisitionDocuments* documents);
