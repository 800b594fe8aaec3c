#pragma once

// Marks a text of the core that reaches the user, so that the translation
// tools find it under `context`; the core itself stays free of the interface
// and keeps the text as it is. The windows translate it where they show it,
// with the same context.
#define HARKWELL_TEXT(context, text) text
