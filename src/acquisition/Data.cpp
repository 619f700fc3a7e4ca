// The one instance of CData that holds data: the float curve.
#include "acquisition/Data.h"

template class CData<float>;
