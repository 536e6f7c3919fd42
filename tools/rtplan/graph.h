// SPDX-License-Identifier: Apache-2.0
// Dependency graphs of a target's installed components or of the catalogue's packages,
// written as Graphviz DOT.
#ifndef RTPLAN_TOOLS_RTPLAN_GRAPH_H
#define RTPLAN_TOOLS_RTPLAN_GRAPH_H

#include <string>
#include <vector>

#include "library_session.h"

namespace rtplan::tool {

struct GraphNode {
    std::string id;  // the component or package name
    std::string title;
    std::vector<std::string> versions;
    std::string visibility;  // "visible", "hidden", "system"; "missing" for a name nothing provides
};

struct GraphEdge {
    std::string from;
    std::string to;
    std::string label;  // the version(s) required
};

struct Graph {
    std::string name;
    std::vector<GraphNode> nodes;
    std::vector<GraphEdge> edges;
};

// The installed components of the session's configuration, an edge from each component to
// every installed component one of its dependencies resolved to.
Graph TargetGraph(const LibrarySession& session);

// The given catalogue packages, one node per package name (all its versions and processor
// variants together), an edge from a package to each name it depends on, labelled with the
// versions asked for; a name no given package carries becomes a "missing" node.
Graph CatalogueGraph(const std::vector<RtComponent*>& packages);

// The graph as a DOT digraph: boxes for Visible, ellipses for Hidden, hexagons for System,
// dashed red for missing nodes.
std::string RenderDot(const Graph& graph);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_GRAPH_H
