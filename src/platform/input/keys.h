#pragma once
// Virtual-key codes: the key names the program uses, and what they mean on X11.

// The X keysym of a virtual-key code; 0 (NoSymbol) for a code without a key.
unsigned long keysymOfVirtualKey(int virtualKey);

// The virtual-key code of the key that types `character` on a US keyboard, with or
// without Shift; 0 when no key types it (control bytes, bytes of Chinese characters).
int virtualKeyOfCharacter(unsigned char character);
