// What the application asks of the link with the mapping program. The link itself lives
// above the application (src/links): the program's main installs how it is made, and
// InitApplication makes it in its place.
#pragma once

#include <functional>
#include <memory>

class CQuillonDoc;

class IMapLink {
public:
    virtual ~IMapLink() = default;
    // A point request of the mapping program is pending.
    virtual bool IsActive() const = 0;
    // Moves the beam to the point (0 for the first); false when the mapping program
    // does not answer.
    virtual bool MoveBeam(int index) = 0;
    // The start of a run (standalone for a survey) and a point or sweep registered.
    virtual bool NotifyStart(bool standalone) = 0;
    virtual bool NotifyRegister() = 0;
    // The end of a request: the finished document is saved and its name handed back, or
    // the request was cancelled.
    virtual bool OnPointAcquisitionSaved(CQuillonDoc* document) = 0;
    virtual bool OnAcquisitionCancelled(CQuillonDoc* document) = 0;
};

using MapLinkFactory = std::function<std::unique_ptr<IMapLink>()>;
// Set before InitApplication; without a factory the program has no link.
void SetMapLinkFactory(MapLinkFactory factory);
// A new link from the factory, or null without one.
std::unique_ptr<IMapLink> CreateMapLink();
