// Closing brackets: collapse the stack back to the nearest opening bracket.
#pragma once

// Handles a ')' token met by the walk.
void closeBracket();
