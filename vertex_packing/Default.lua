-- The position (anchor plus offset) and the unit normal in export space, the texture coordinate as stored,
-- and the vertex colour with the vertex alpha, 0 to 1 becoming 0 to 255.
for i = 1, 3 do
	set_attribute(1, i, in_anchor[i] + in_offset[i])
	set_attribute(2, i, in_normal[i])
	set_attribute(4, i, in_vertex_color[i])
end
set_attribute(3, 1, in_texcoord[1])
set_attribute(3, 2, in_texcoord[2])
set_attribute(4, 4, in_vertex_alpha)
