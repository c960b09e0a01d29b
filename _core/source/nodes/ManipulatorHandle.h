#pragma once
// SManipulatorHandle: one on-screen handle of the node manipulator; nodes append theirs to the handle list.

struct SManipulatorHandle
{
};
