// The edits a draft kept when the program ended without a save (a hang-up,
// a kill, a crash): offered back at the file's next opening.
#pragma once

// Called once the open file's page is shown, after any question about a
// save cut short.  Starts the file's own draft; when an earlier run left
// one that still fits the file, asks whether to put its edits back: OK
// puts them into the window as pending edits (not written) in edit mode,
// the cursor on the first of them; Cancel drops them.
void OfferToPutBackKeptEdits();
