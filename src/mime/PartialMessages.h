// Messages sent in parts (message/partial, RFC 2046 5.2.2): their parts are joined in number
// order as sections are, into a temporary file, which is then read as an input of its own for
// the files the whole message carries.
#pragma once

struct DecoderState;

// Reads every joined message once the inputs are done (and those joined on the way), and
// removes its temporary file.
void DecodeJoinedMessages(DecoderState& State);
