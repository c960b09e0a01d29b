#pragma once
// CComputeBudget: the most nodes and skin vertices one computation of a tree may make. Counts come from
// properties that reach 3.4e38 and from model files; the per-parent cap of the generation modes bounds one
// parent, this bounds the whole tree, so that no value a model can hold exhausts the machine's memory. Nodes are
// charged before they are made, vertices as skins take them; the first charge past the budget prints one error
// naming the generator, and from then on the computation makes no more nodes and computes no more geometry.
//
// Charges come from the placement and node threads at once: the counts are atomic, and the error is printed
// by the one charge that passes the budget first.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CComputeBudget
{
    public:
        // The defaults of the limits (ComputeBudget.cpp says why they are what they are).
        static const uint64_t c_nDefaultMaxNodes;
        static const uint64_t c_nDefaultMaxVertices;

        CComputeBudget() = default;
        CComputeBudget(const CComputeBudget&) = delete;
        CComputeBudget& operator=(const CComputeBudget&) = delete;

        // A new computation: nothing charged, not exceeded.
        void Begin();
        // Charges nNodes for the generator's nodes about to be made: false (nothing charged) when they pass the
        // budget, or when it was passed already; the first refusal prints the error.
        bool ChargeNodes(uint64_t nNodes, const std::string& strGenerator);
        // Charges vertices of a skin of the generator whose nodes are computing (SetComputingGenerator).
        void ChargeVertices(uint64_t nVertices);
        // The generator whose nodes compute now (set on the computing thread before its nodes compute).
        void SetComputingGenerator(const std::string& strGenerator);
        bool IsExceeded() const { return m_bExceeded.load(std::memory_order_relaxed); }
        // The error of the passed budget; empty while it holds.
        std::string GetErrorText() const;
        uint64_t GetChargedNodes() const { return m_nNodes.load(); }
        uint64_t GetChargedVertices() const { return m_nVertices.load(); }

        // The limits of every budget in the process (tests lower them; 0 restores the default).
        static void SetLimits(uint64_t nMaxNodes, uint64_t nMaxVertices);
        static uint64_t GetMaxNodes();
        static uint64_t GetMaxVertices();

        // The budget skins charge while a computation runs on this thread's model: one CActiveScope for the
        // length of the computation's call.
        static void ChargeActiveVertices(uint64_t nVertices);
        class CActiveScope
        {
            public:
                explicit CActiveScope(CComputeBudget& budget);
                ~CActiveScope();
                CActiveScope(const CActiveScope&) = delete;
                CActiveScope& operator=(const CActiveScope&) = delete;

            private:
                CComputeBudget* m_pPrevious;
        };

    private:
        void Exceed(const std::string& strText);

        std::atomic<uint64_t> m_nNodes{0};
        std::atomic<uint64_t> m_nVertices{0};
        std::atomic<bool> m_bExceeded{false};
        mutable std::mutex m_mutex; // the texts
        std::string m_strError;
        std::string m_strComputing;
};
