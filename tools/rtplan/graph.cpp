// SPDX-License-Identifier: Apache-2.0
// Builds dependency graphs from the library's links and dependency lists and writes DOT.
#include "graph.h"

#include "library_calls.h"
#include "name_lookup.h"

namespace rtplan::tool {

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            quoted += c;
        }
    }
    return quoted + "\"";
}

GraphNode* FindNode(Graph& graph, const std::string& name) {
    for (GraphNode& node : graph.nodes) {
        if (EqualNoCase(node.id, name)) return &node;
    }
    return nullptr;
}

void AddUnique(std::vector<std::string>& list, const std::string& value) {
    for (const std::string& entry : list) {
        if (entry == value) return;
    }
    list.push_back(value);
}

}  // namespace

Graph TargetGraph(const LibrarySession& session) {
    Graph graph;
    graph.name = "target";
    std::vector<RtComponent*> installed = session.Installed();
    for (RtComponent* component : installed) {
        ComponentInfo info = LibrarySession::Info(component);
        graph.nodes.push_back(GraphNode{
            info.identity.name, info.identity.title, {info.identity.version}, info.visibility});
    }
    for (RtComponent* component : installed) {
        std::string from = LibrarySession::Info(component).identity.name;
        std::vector<RtComponent*> links =
            CallForHandles<RtComponent>([component](RtComponent** array, int32_t count) {
                return GetLinkedComponents(component, 0, nullptr, array, count);
            });
        for (RtComponent* link : links) {
            ComponentInfo info = LibrarySession::Info(link);
            graph.edges.push_back(GraphEdge{from, info.identity.name, info.identity.version});
        }
    }
    return graph;
}

Graph CatalogueGraph(const std::vector<RtComponent*>& packages) {
    Graph graph;
    graph.name = "catalogue";
    for (RtComponent* package : packages) {
        ComponentInfo info = LibrarySession::Info(package);
        if (GraphNode* node = FindNode(graph, info.identity.name)) {
            AddUnique(node->versions, info.identity.version);
            if (node->title.empty()) node->title = info.identity.title;
        } else {
            graph.nodes.push_back(GraphNode{
                info.identity.name, info.identity.title, {info.identity.version}, info.visibility});
        }
    }
    std::vector<GraphNode> missing;
    for (RtComponent* package : packages) {
        std::string from = FindNode(graph, LibrarySession::Info(package).identity.name)->id;
        TextResult result = CallForText([package](char* buffer, int32_t size) {
            return ListDependencies(package, buffer, size);
        });
        for (const PairLine& dependency : ParsePairList(result.text)) {
            GraphNode* target = FindNode(graph, dependency.needed.name);
            std::string to = dependency.needed.name;
            if (target != nullptr) {
                to = target->id;
            } else {
                bool known = false;
                for (GraphNode& node : missing) {
                    if (EqualNoCase(node.id, to)) {
                        to = node.id;
                        known = true;
                    }
                }
                if (!known)
                    missing.push_back(GraphNode{to, dependency.needed.title, {}, "missing"});
            }
            // One edge per pair of names, carrying every version asked for.
            GraphEdge* edge = nullptr;
            for (GraphEdge& existing : graph.edges) {
                if (existing.from == from && existing.to == to) edge = &existing;
            }
            if (edge == nullptr) {
                graph.edges.push_back(GraphEdge{from, to, dependency.needed.version});
            } else if ((", " + edge->label + ", ").find(", " + dependency.needed.version + ", ") ==
                       std::string::npos) {
                edge->label += ", " + dependency.needed.version;
            }
        }
    }
    for (GraphNode& node : missing) graph.nodes.push_back(std::move(node));
    return graph;
}

std::string RenderDot(const Graph& graph) {
    std::string dot = "digraph " + Quote(graph.name) + " {\n";
    dot += "  rankdir=LR;\n";
    dot += "  node [fontname=\"Helvetica\", fontsize=10];\n";
    dot += "  edge [fontname=\"Helvetica\", fontsize=9];\n";
    for (const GraphNode& node : graph.nodes) {
        std::string label = node.title.empty() ? node.id : node.title;
        std::string versions;
        for (const std::string& version : node.versions)
            versions += (versions.empty() ? "" : ", ") + version;
        // A title that names its only version already ("Nimbus RTOS 12.1") is not repeated.
        bool named = node.versions.size() == 1 && TitleEndsWithVersion(node.title, versions);
        if (!versions.empty() && !named) label += "\n" + versions;
        std::string style;
        if (node.visibility == "hidden") {
            style = "shape=ellipse";
        } else if (node.visibility == "system") {
            style = "shape=hexagon";
        } else if (node.visibility == "missing") {
            style = "shape=box, style=dashed, color=red";
        } else {
            style = "shape=box, style=bold";
        }
        dot += "  " + Quote(node.id) + " [label=" + Quote(label) + ", tooltip=" + Quote(node.id) +
               ", " + style + "];\n";
    }
    for (const GraphEdge& edge : graph.edges) {
        dot += "  " + Quote(edge.from) + " -> " + Quote(edge.to);
        if (!edge.label.empty()) dot += " [label=" + Quote(edge.label) + "]";
        dot += ";\n";
    }
    dot += "}\n";
    return dot;
}

}  // namespace rtplan::tool
