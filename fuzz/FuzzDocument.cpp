// The document file as the program opens it: a compound file's "Contents" stream, or the
// whole file as a plain serialised document; a document read whole is saved and reads back
// to the same bytes.
#include "FuzzTarget.h"

#include "app/DocumentFile.h"
#include "app/QuillonDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    QByteArray contents;
    QString error;
    const CDocumentFile::ReadStatus status = CDocumentFile::FromBytes(fuzzing::Bytes(data, size), contents, &error);
    if (status != CDocumentFile::ReadStatus::Compound && status != CDocumentFile::ReadStatus::Plain)
        return 0;
    CQuillonDoc document;
    QString reason;
    if (!document.LoadContents(contents, &reason)) {
        fuzzing::Require(!reason.isEmpty(), "a refused document without a reason");
        fuzzing::Require(document.GetAcquisitionCount() == 0, "a refused document changed the document");
        return 0;
    }
    const QByteArray saved = document.StoreContents();
    CQuillonDoc reopened;
    fuzzing::Require(reopened.LoadContents(saved), "a saved document cannot be read back");
    fuzzing::Require(reopened.StoreContents() == saved, "a saved document reads back different");
    return 0;
}
