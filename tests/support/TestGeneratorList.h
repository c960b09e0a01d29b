#pragma once
// CTestGeneratorList: generators of a model that a test owns. Each is entered in the model's generator list and
// compute order, and taken out of both again before the list goes, so that the model never deletes them.
// Declare the list after the model.
#include <memory>
#include <vector>

class CGenerator;
class CNode;
class CTreeModel;

class CTestGeneratorList
{
    public:
        explicit CTestGeneratorList(CTreeModel& model) : m_model(model) {}
        ~CTestGeneratorList();
        CTestGeneratorList(const CTestGeneratorList&) = delete;
        CTestGeneratorList& operator=(const CTestGeneratorList&) = delete;

        // A new generator of the template node at the generator level.
        CGenerator& Add(CNode& templateNode, int nLevel);
        // Takes every generator out of the model and deletes it.
        void Clear();
        CGenerator& Back() { return *m_vecGenerators.back(); }

    private:
        CTreeModel& m_model;
        std::vector<std::unique_ptr<CGenerator>> m_vecGenerators;
};
