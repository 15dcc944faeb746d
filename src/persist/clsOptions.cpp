#include "persist/clsOptions.h"

namespace qv {

void TQVOptions::ResetAll() {
  FModChords = DefaultModChords;
  FShowActiveFilter = afShowAll;
  FKeyGroups = DefaultKeyGroups;
  FShowGridlines = false;
}

}  // namespace qv
