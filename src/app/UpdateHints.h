// The update hints a document sends to its views with every change, and what each means.
#pragma once

enum UpdateHint : long {
    HINT_REDRAW = 0,                 // plain redraw (also every value above the last)
    HINT_ACQUISITION_RESET = 1,      // new acquisitions or a new current point
    HINT_ACQUISITION_DATA = 2,       // new data; drawn in place while acquiring
    HINT_SELECTORS_CHANGED = 3,      // regions or cycles changed
    HINT_UPDATE_ITEM = 4,            // an embedded item changed (object: the item)
    HINT_ANNOTATION_MOVED = 5,
    HINT_POINT_SELECTED = 6,
    HINT_ACQUISITION_EDITED = 7,
    HINT_TRACKING_MODE = 8,          // object not null: tracking on
    HINT_ENDPOINT_MODE = 9,          // object not null: endpoint mode on
    HINT_ELEMENT_TABLE_CHANGED = 10,
    HINT_REFRESH_DESCRIPTION = 11,
};
