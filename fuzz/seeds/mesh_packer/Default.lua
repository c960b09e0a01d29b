-- The default game mesh: the position (anchor plus offset) and the unit normal in export space, the texture
-- coordinate as stored in the set "st", and the vertex colour in the set "color".
set_position(in_anchor[1] + in_offset[1], in_anchor[2] + in_offset[2], in_anchor[3] + in_offset[3])
set_normal(in_normal[1], in_normal[2], in_normal[3])
set_uv("st", in_texcoord[1], in_texcoord[2])
set_color("color", in_vertex_color[1], in_vertex_color[2], in_vertex_color[3])
