#pragma once
// Emptied vertex buffer slots for a test that fills a node's buffers by hand: the generator keeps at least one
// level list and every slot of every level starts empty, so that only what the refill adds is found.
class CGenerator;

void EmptyVertexBufferSlots(CGenerator& generator);
