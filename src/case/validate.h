#pragma once
// The single gate between the entries and every computation: checks the case
// rule by rule, completes the derived values, and reports the first failure.
class CAParam;
class IUserMessage;

// True when every rule passed. On false the failing rule's message has been
// shown; the values moved onto the raster by earlier rules stay moved.
bool Validate(CAParam& param, IUserMessage& messages);
