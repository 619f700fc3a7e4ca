// What a document tells the windows that show it: every change comes with an update hint
// (UpdateHints.h) and, for some hints, an object.
#pragma once

class IDocumentView {
public:
    virtual ~IDocumentView() = default;
    virtual void OnUpdate(long hint, void* object) = 0;
};
