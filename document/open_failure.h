// What the user is told when a file named at start-up could not be opened.
#pragma once

// The text for the status row's message field (at most 25 characters) that
// says why an open failed, from its DOS error code.
const char* OpenFailureText(int dosError);
