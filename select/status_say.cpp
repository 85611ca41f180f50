// The status row's message, and the client repainted to show it.
#include "select/status_say.h"

#include "document/status_text.h"
#include "view/scrolling.h"

void SayInStatusRow(const char* text) {
    SetStatusMessage(text);
    InvalidateClient(editor.mainWindow);
}
