// The message catalogue: the numbered texts (fixed messages of the message chunk,
// then the loaded section's own strings).
#pragma once

#include <cstdint>
#include <string>

extern int16_t FixedMessageCount;
extern int16_t ListFirst, ListLast;

void LoadMessageCatalogue();
// Text number k (code page 437, at most 255 characters); 0 gives the empty text.
std::string GetMessage(int16_t k);
