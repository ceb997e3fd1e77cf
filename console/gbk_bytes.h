// Internal to the console layer: GBK's byte classes, one definition for every
// platform, so that all of them cut text into the same characters.
#pragma once

// The first byte of a character of two bytes (or of four, in GB18030).
inline bool isGbkLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xfe; }

// The second byte of a character of two.
inline bool isGbkTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xfe && byte != 0x7f; }
