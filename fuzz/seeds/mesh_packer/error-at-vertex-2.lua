set_position(1, 2)
if in_vertex_index == 2 then error("at vertex 2") end
