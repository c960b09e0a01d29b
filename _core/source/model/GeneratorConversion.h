#pragma once
// The replacement of one generator by a new one of another node type, in the model: shared by the generation
// editor's conversion commands and the upgrade of older generator kinds, so that both carry values, place and
// links over the same way.
#include <functional>
#include <string>

class CGenerator;
class CNode;
class CTreeModel;

// The first node template of the model whose type key (the template's class name) is the key; null when the
// model has none.
CNode* FindNodeTemplateByKey(const CTreeModel& model, const std::string& strTypeKey);

// Called once the new generator stands in the old one's place (its links moved over), just before the old one is
// deleted: whoever keeps pointers to generators forgets the old one here, and the new one may take over state.
using GeneratorReplacedHook = std::function<void(CGenerator& old, CGenerator& converted)>;

// Replaces the generator of the model by a new generator of the node type with the type key. The old generator
// is recorded for undo first; with no template of that key nothing else happens and the result is null.
// Otherwise the new generator takes the old one's level, its name (unless the old name holds "Batched"), its
// selection and every property value of the same name; when exactly one link leads into the old generator, the
// new one takes its place under that parent, keeps its children (when its type can have children) and the old
// generator is deleted (after the hook); with no parent link or several, the old generator stays and the new one
// stands unlinked beside it. Every change is recorded for undo. Returns the new generator.
CGenerator* ConvertGeneratorInModel(CTreeModel& model, CGenerator* pGenerator, const std::string& strTypeKey,
                                    const GeneratorReplacedHook& fnReplaced = {});
