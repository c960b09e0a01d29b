#pragma once
// SHandDrawnData: the record of a node whose spine is drawn by hand (its stroke, control points and their
// styles). It exists only while the node is hand drawn and is owned by the node.

struct SHandDrawnData
{
};
