#include "model/skill.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/selection.h"
#include "base/services.h"
#include "model/task.h"

uint32_t g_networkPassLimit = 1000000;

namespace {

constexpr int32_t LAYER_COUNT = 4;
constexpr double CONVERGED_ERROR = 0.002;

uint32_t Count(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0u; }

NetworkLayer& Layer(LearningNetwork* n, int32_t l) { return n->layers[l]; }

// Makes room for one input and one target pointer per training row.
int32_t ReserveRows(LearningNetwork* n, uint32_t rows)
{
    if (rows <= n->rowCapacity && n->inputs && n->targets) return 1;
    size_t size = sizeof(double*) * (rows ? rows : 1);
    double** inputs = static_cast<double**>(std::calloc(1, size));
    double** targets = static_cast<double**>(std::calloc(1, size));
    if (!inputs || !targets) {
        std::free(inputs);
        std::free(targets);
        return 0;
    }
    std::free(n->inputs);
    std::free(n->targets);
    n->inputs = inputs;
    n->targets = targets;
    n->rowCapacity = rows;
    return 1;
}

}  // namespace

SkillRecord* SkillCreate()
{
    SkillRecord* s = static_cast<SkillRecord*>(std::calloc(1, sizeof(SkillRecord)));
    if (!s) return nullptr;
    int32_t ok = ElementHeaderCreate(s, KIND_SKILL);
    s->rows = ListCreate(ListComparePointer, FreeAndNull);
    if (!ok || !s->rows) {
        SkillDestroy(&s);
        return nullptr;
    }
    SkillInit(s);
    return s;
}

void SkillDestroy(SkillRecord** skill)
{
    SkillRecord* s = *skill;
    if (!s) return;
    ElementHeaderDestroy(s);
    if (s->rows) ListDestroy(&s->rows);
    NetworkDestroy(&s->network);
    std::free(s);
    *skill = nullptr;
}

void SkillInit(SkillRecord* skill)
{
    skill->selected = 0;
    skill->group = nullptr;
    skill->task = nullptr;
    skill->position = Vec4Make(0, 0, 0, 1);
    skill->premiseCount = 2;
    skill->consequenceCount = 1;
    std::strcpy(skill->name, "-");
    skill->finalError = 0.0;
}

SkillRecord* SkillCopy(const SkillRecord* skill)
{
    SkillRecord* copy = SkillCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, skill)) {
        SkillDestroy(&copy);
        return nullptr;
    }
    copy->task = skill->task;
    copy->position = skill->position;
    copy->premiseCount = skill->premiseCount;
    copy->consequenceCount = skill->consequenceCount;
    std::memcpy(copy->name, skill->name, sizeof copy->name);
    return copy;
}

void SkillLink(SkillRecord* skill)
{
    ListAppend(skill->group->members, skill);
    ListAppend(skill->task->elements, skill);
    ListAppend(g_document->skills, skill);
}

void SkillUnlink(SkillRecord* skill)
{
    ListRemoveItemFromTail(skill->group->members, skill);
    ListRemoveItemFromTail(skill->task->elements, skill);
    ListRemoveItemFromTail(g_document->skills, skill);
}

void SkillTrain(SkillRecord* skill)
{
    if (!skill->rows || skill->rows->count == 0) return;
    NetworkDestroy(&skill->network);
    LearningNetwork* n = NetworkCreate();
    if (!n) return;
    n->skill = skill;
    if (!NetworkBuild(n)) {
        NetworkDestroy(&n);
        return;
    }
    skill->network = n;
    NetworkRandomise(n);
    NetworkTrain(n);
    skill->finalError = n->largestError;
}

void SkillApply(SkillRecord* skill)
{
    LearningNetwork* n = skill->network;
    if (!n || !g_variables) return;
    // The network's own sizes: the counts may have been edited since it was trained.
    uint32_t p = n->sizes[0], c = n->sizes[LAYER_COUNT - 1];
    if (static_cast<int64_t>(p) + c > g_variableCount) return;
    for (uint32_t k = 0; k < p; k++) n->layers[0].neurons[k].value = g_variables[k];
    NetworkForward(n);
    for (uint32_t i = 0; i < c; i++) g_variables[p + i] = n->layers[LAYER_COUNT - 1].neurons[i].value;
}

LearningNetwork* NetworkCreate()
{
    return static_cast<LearningNetwork*>(std::calloc(1, sizeof(LearningNetwork)));
}

void NetworkDestroy(LearningNetwork** network)
{
    LearningNetwork* n = *network;
    if (!n) return;
    if (n->layers) {
        for (int32_t l = 0; l < n->layerCount; l++) {
            NetworkLayer& layer = n->layers[l];
            for (uint32_t k = 0; layer.neurons && k < layer.count; k++) {
                std::free(layer.neurons[k].weights);
                std::free(layer.neurons[k].changes);
            }
            std::free(layer.neurons);
        }
    }
    std::free(n->layers);
    std::free(n->sizes);
    std::free(n->inputs);
    std::free(n->targets);
    std::free(n);
    *network = nullptr;
}

Neuron NeuronCreate(uint32_t nextLayerSize)
{
    Neuron neuron{};
    if (nextLayerSize > 0) {
        neuron.weights = static_cast<double*>(std::calloc(nextLayerSize, sizeof(double)));
        neuron.changes = static_cast<double*>(std::calloc(nextLayerSize, sizeof(double)));
    }
    return neuron;
}

int32_t NetworkBuild(LearningNetwork* network)
{
    const SkillRecord* skill = network->skill;
    if (!skill || network->layers) return 0;
    uint32_t p = Count(skill->premiseCount), c = Count(skill->consequenceCount);
    network->sizes = static_cast<uint32_t*>(std::calloc(LAYER_COUNT, sizeof(uint32_t)));
    network->layers = static_cast<NetworkLayer*>(std::calloc(LAYER_COUNT, sizeof(NetworkLayer)));
    if (!network->sizes || !network->layers) return 0;
    network->layerCount = LAYER_COUNT;
    const uint32_t sizes[LAYER_COUNT] = {p, p, p, c};
    for (int32_t l = 0; l < LAYER_COUNT; l++) {
        network->sizes[l] = sizes[l];
        NetworkLayer& layer = network->layers[l];
        layer.neurons = static_cast<Neuron*>(std::calloc(sizes[l] ? sizes[l] : 1, sizeof(Neuron)));
        if (!layer.neurons) return 0;
        layer.count = sizes[l];
        uint32_t next = l + 1 < LAYER_COUNT ? sizes[l + 1] : 0;
        for (uint32_t k = 0; k < sizes[l]; k++) {
            layer.neurons[k] = NeuronCreate(next);
            if (next && (!layer.neurons[k].weights || !layer.neurons[k].changes)) return 0;
        }
    }
    network->learningRate = 0.15;
    return ReserveRows(network, skill->rows ? skill->rows->count : 0);
}

void NetworkRandomise(LearningNetwork* network)
{
    for (int32_t l = 0; l + 1 < network->layerCount; l++) {
        NetworkLayer& layer = Layer(network, l);
        uint32_t next = Layer(network, l + 1).count;
        for (uint32_t k = 0; k < layer.count; k++) {
            Neuron& neuron = layer.neurons[k];
            for (uint32_t j = 0; j < next; j++) {
                neuron.weights[j] = RandomUnit();
                neuron.changes[j] = 0.0;
            }
            if (l > 0) neuron.bias = RandomUnit();
        }
    }
    NetworkLayer& output = Layer(network, network->layerCount - 1);
    for (uint32_t j = 0; j < output.count; j++) output.neurons[j].bias = RandomUnit();
    network->sampleCounter = 1;
    network->learningRate = 0.15;
}

void NetworkSetInputs(LearningNetwork* network, uint32_t row)
{
    if (row >= network->rowCapacity || !network->inputs[row]) return;
    NetworkLayer& input = Layer(network, 0);
    for (uint32_t k = 0; k < input.count; k++) input.neurons[k].value = network->inputs[row][k];
}

void NetworkForward(LearningNetwork* network)
{
    int32_t last = network->layerCount - 1;
    for (int32_t l = 1; l <= last; l++) {
        NetworkLayer& previous = Layer(network, l - 1);
        NetworkLayer& layer = Layer(network, l);
        for (uint32_t j = 0; j < layer.count; j++) {
            Neuron& neuron = layer.neurons[j];
            double net = neuron.bias;
            for (uint32_t k = 0; k < previous.count; k++) net += previous.neurons[k].value * previous.neurons[k].weights[j];
            neuron.net = net;
            neuron.value = l < last ? (net > 0.0 ? net : 0.0) : 1.0 / (1.0 + std::exp(-net));
        }
    }
}

void NetworkError(LearningNetwork* network, uint32_t row)
{
    NetworkLayer& output = Layer(network, network->layerCount - 1);
    double sum = 0.0, largest = 0.0;
    if (row < network->rowCapacity && network->targets[row]) {
        const double* t = network->targets[row];
        for (uint32_t i = 0; i < output.count; i++) {
            double d = std::fabs(t[i] - output.neurons[i].value);
            sum += d;
            if (d > largest) largest = d;
        }
    }
    network->errorSum = sum;
    network->largestError = largest;
    network->sampleCounter++;
}

void NetworkBackward(LearningNetwork* network, uint32_t row)
{
    if (row >= network->rowCapacity || !network->targets[row]) return;
    const double* t = network->targets[row];
    int32_t last = network->layerCount - 1;
    for (int32_t l = 0; l < last; l++)
        for (uint32_t k = 0; k < Layer(network, l).count; k++) Layer(network, l).neurons[k].error = 0.0;

    NetworkLayer& output = Layer(network, last);
    NetworkLayer& hidden = Layer(network, last - 1);
    for (uint32_t j = 0; j < output.count; j++) {
        Neuron& o = output.neurons[j];
        o.delta = o.value * (o.value - t[j]) * (1.0 - o.value);
        for (uint32_t k = 0; k < hidden.count; k++) {
            Neuron& h = hidden.neurons[k];
            h.changes[j] = h.value * o.delta;
            h.error += o.delta * h.weights[j];
        }
        o.biasChange = o.delta;
    }
    for (int32_t l = last - 1; l >= 1; l--) {
        NetworkLayer& layer = Layer(network, l);
        NetworkLayer& previous = Layer(network, l - 1);
        for (uint32_t k = 0; k < layer.count; k++) {
            Neuron& neuron = layer.neurons[k];
            neuron.delta = neuron.net >= 0.0 ? neuron.error : 0.0;
            for (uint32_t i = 0; i < previous.count; i++) {
                Neuron& p = previous.neurons[i];
                p.changes[k] = p.value * neuron.delta;
                if (l - 1 > 0) p.error += neuron.delta * p.weights[k];
            }
            neuron.biasChange = neuron.delta;
        }
    }
}

void NetworkUpdate(LearningNetwork* network)
{
    double rate = network->learningRate;
    for (int32_t l = 0; l < network->layerCount; l++) {
        NetworkLayer& layer = Layer(network, l);
        uint32_t next = l + 1 < network->layerCount ? Layer(network, l + 1).count : 0;
        for (uint32_t k = 0; k < layer.count; k++) {
            Neuron& neuron = layer.neurons[k];
            for (uint32_t j = 0; j < next; j++) neuron.weights[j] -= rate * neuron.changes[j];
            if (l > 0) neuron.bias -= rate * neuron.biasChange;
        }
    }
}

void NetworkTrain(LearningNetwork* network)
{
    const SkillRecord* skill = network->skill;
    if (!skill || !skill->rows || !network->layers || !ReserveRows(network, skill->rows->count)) return;
    uint32_t rows = skill->rows->count;
    uint32_t p = network->sizes[0];
    uint32_t r = 0;
    for (double* row : ListItems<double>(skill->rows)) {
        network->inputs[r] = row;
        network->targets[r] = row + p;
        r++;
    }
    for (uint32_t pass = 1;; pass++) {
        for (r = 0; r < rows; r++) {
            NetworkSetInputs(network, r);
            NetworkForward(network);
            NetworkError(network, r);
            NetworkBackward(network, r);
            NetworkUpdate(network);
        }
        if (network->errorSum <= 1.0) ShowProgress(static_cast<int32_t>((1.0 - network->errorSum) * 100.0));
        if (IsKeyDown(1)) break;
        if (network->largestError < CONVERGED_ERROR) break;
        if (network->sampleCounter > NETWORK_RESTART_SAMPLES) {
            network->sampleCounter = 0;
            NetworkRandomise(network);
        }
        if (pass >= g_networkPassLimit) break;
    }
    ShowProgress(0);
}

namespace {

// The network and the training rows are owned, not fields.
constexpr ElementFieldDescriptor kSkillFields[] = {
    {ELEMENT_FIELD(SkillRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(SkillRecord, position), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SkillRecord, premiseCount), 769, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SkillRecord, consequenceCount), 659, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SkillRecord, name), 840, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SkillRecord, finalError), -1, -1, ROLE_NONE, element_kind::kAny},
};

}  // namespace

const ElementKindDescriptor kSkillDescriptor = {
    KIND_SKILL, "skill", 300, ELEMENT_LIFE(SkillRecord, Skill), nullptr, nullptr,
    kSkillFields, element_kind::CountOf(kSkillFields), nullptr,
    element_kind::TransformPoint<SkillRecord, &SkillRecord::position>, nullptr, nullptr, nullptr, nullptr,
};
