#pragma once
// CGenerator: one box of the generator graph. It owns its template node and its node instances and
// the property records of its node type.

class CGenerator
{
  public:
    CGenerator() = default;
    virtual ~CGenerator() = default;
};
