// The documents' side of the acquisitions' runs in use.
#include "acquisition/AcquisitionDocuments.h"

#include <atomic>

namespace {

std::atomic<IAcquisitionDocuments*> g_documents{nullptr};

} // namespace

IAcquisitionDocuments* AcquisitionDocuments() { return g_documents.load(); }

void SetAcquisitionDocuments(IAcquisitionDocuments* documents) { g_documents.store(documents); }
