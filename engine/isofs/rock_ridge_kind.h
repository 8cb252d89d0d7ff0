// Which record of a directory copy system use entries go into.
#pragma once

namespace isofs {

enum class RecordKind {
  Self,         // "."
  Parent,       // ".."
  Entry,        // a named entry
  Placeholder,  // where a moved folder was: its entries and the link to it (CL)
  Moved,        // a moved folder below the relocation folder: its entries and RE
  MovedParent,  // ".." of a moved folder, naming its original parent (PL)
};

}  // namespace isofs
