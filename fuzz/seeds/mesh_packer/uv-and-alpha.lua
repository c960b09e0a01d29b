set_position(in_anchor[1], in_anchor[2], in_anchor[3])
set_uv("st", 0.5, 1.5)
set_color("color", 0.2, 0.4, 0.6, 0.5)
set_normal(0, 0, 1)
