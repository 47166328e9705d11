# Unity builds: the kernel and its tests compile their sources a batch at a time,
# so that a clean build parses the shared headers (the standard library, GoogleTest,
# wxWidgets) and compiles their inline code once a batch rather than once a file. A file
# whose file-local names (unnamed namespace, static, macro) a neighbour of its target also
# defines, or that opens a namespace for the rest of the file (using namespace), could
# meet them in a batch: it is compiled alone. A new clash shows as a redefinition or an
# ambiguous call: add the file below.
option(OKF_UNITY "Compile the kernel's and its tests' sources in batches (unity build)" ON)

function(okf_unity target)
  if(OKF_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# Files compiled alone, whatever their target.
set(OKF_UNITY_ALONE
  base/list.cpp
  geometry/octree.cpp
  geometry/planar_union.cpp
  geometry/prism_union.cpp
  geometry/region.cpp
  geometry/region_boolean.cpp
  geometry/solid_boolean.cpp
  geometry/solid_section.cpp
  geometry/vertex_index.cpp
  model/beam_analysis.cpp
  model/end_index.cpp
  model/floor.cpp
  model/gl_draw.cpp
  model/io/collab_frames.cpp
  model/io/exchange.cpp
  model/io/picture_header.cpp
  model/io/project_reader.cpp
  model/io/shapefile_import.cpp
  model/maquette.cpp
  model/maquette_elements.cpp
  model/maquette_openings.cpp
  model/optimiser.cpp
  model/raster.cpp
  model/view.cpp
  script/script_account.cpp
  script/script_eval.cpp
  script/script_interface_primitives.cpp
  script/script_model_primitives.cpp
  script/script_printer.cpp
  script/script_reader.cpp
  script/script_solid_operations.cpp
  script/script_solid_primitives.cpp
  tests/geometry/octree_test.cpp
  tests/geometry/region_boolean_test.cpp
  tests/geometry/region_test.cpp
  tests/geometry/solid_boolean_test.cpp
  tests/geometry/work_seam_test.cpp
  tests/model/io/dxf_test.cpp
  tests/model/io/mesh_3ds_test.cpp
  tests/model/io/picture_header_test.cpp
  tests/model/io/project_golden_test.cpp
  tests/model/lifecycle_test.cpp
  tests/model/maquette_section_geos_test.cpp
  tests/model/maquette_test.cpp
  tests/model/messages_test.cpp
  tests/model/ray_trace_test.cpp
  tests/model/slab_caps_cache_test.cpp
  tests/model/wall_junction_script_test.cpp
  tests/script/peer_build_share_test.cpp
  tests/script/runaway_test.cpp
  tests/script/script_clock_test.cpp
  tests/script/script_eval_test.cpp
  tests/script/script_interface_primitives_test.cpp
  tests/script/script_memory_test.cpp
  tests/script/script_outside_test.cpp
  tests/script/script_primitives_test.cpp
  tests/script/script_printer_test.cpp
  tests/script/script_reader_test.cpp
  tests/script/script_runner_test.cpp
  tests/script/script_solid_primitives_test.cpp
  tests/script/script_state_test.cpp
  tests/script/source_share_test.cpp
  tests/tools/journal_property_edit_test.cpp
  tests/tools/journal_random_edit_test.cpp
  tests/tools/journal_random_planning_test.cpp
  tests/tools/journal_random_test.cpp
  tests/tools/journal_random_transform_test.cpp
  tests/tools/maquette_incremental_test.cpp
  tests/tools/pointing_gestures_test.cpp
  tests/tools/polygon_tools_test.cpp
  tests/tools/property_tools_test.cpp
  tests/tools/selection_tools_test.cpp
  tests/tools/transform_tools_test.cpp
  tools/creation_tools.cpp
  tools/group_commands.cpp
  tools/journal.cpp
  tools/knowledge_commands.cpp
  tools/material_commands.cpp
  tools/placement.cpp
  tools/planning_commands.cpp
  tools/planning_tools.cpp
  tools/polygon_tools.cpp
  tools/property_tools.cpp
  tools/selection_tools.cpp
  tools/style_tools.cpp
  tools/tool_snap.cpp
)
list(TRANSFORM OKF_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)
set_source_files_properties(${OKF_UNITY_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
