import pytest

import lumivar_py_mesh as mesh


def two_triangles():
    surface = mesh.TriangulatedSurface3D.create()
    for point in ([0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0.5]):
        surface.create_point(point)
    surface.create_triangle([0, 1, 2])
    surface.create_triangle([1, 3, 2])
    surface.compute_polygon_adjacencies()
    return surface


def test_surface_built_from_python():
    surface = two_triangles()
    assert surface.nb_vertices() == 4
    assert surface.nb_polygons() == 2
    assert surface.point(3) == (1.0, 1.0, 0.5)
    assert [surface.polygon_vertex(1, k) for k in range(3)] == [1, 3, 2]
    # Edge 1 of triangle 0 joins vertices 1 and 2, edge 2 of triangle 1 joins 2 and 1.
    assert [surface.polygon_adjacent(0, e) for e in range(3)] == [None, 1, None]
    assert [surface.polygon_adjacent(1, e) for e in range(3)] == [None, None, 0]


def test_vertices_and_points_of_a_2d_surface():
    surface = mesh.TriangulatedSurface2D.create()
    assert surface.create_vertices(3) == 0
    surface.set_point(2, (4, 5))
    assert surface.point(2) == (4.0, 5.0)
    assert surface.point(0) == (0.0, 0.0)
    assert surface.create_triangle((0, 1, 2)) == 0


def test_indices_are_checked():
    surface = two_triangles()
    with pytest.raises(IndexError):
        surface.point(4)
    with pytest.raises(IndexError):
        surface.set_point(4, [0, 0, 0])
    with pytest.raises(IndexError):
        surface.polygon_vertex(2, 0)
    with pytest.raises(IndexError):
        surface.polygon_adjacent(0, 3)
    with pytest.raises(RuntimeError):
        surface.create_triangle([0, 1, 7])
    assert surface.nb_polygons() == 2


def test_vertex_attributes():
    surface = two_triangles()
    assert not surface.vertex_attribute_exists("weight")
    surface.create_vertex_double_attribute("weight", 2.0)
    assert surface.vertex_attribute_exists("weight")
    # A double attribute is no 2D point attribute.
    with pytest.raises(RuntimeError, match=r"\[AttributeManager::find_attribute\]"):
        surface.vertex_point2d_attribute("weight")
    with pytest.raises(RuntimeError, match=r"\[AttributeManager::find_attribute\]"):
        surface.vertex_point2d_attribute("missing")


def test_text_arguments_are_converted():
    surface = two_triangles()
    name = "".join(["wei", "ght"])
    surface.create_vertex_double_attribute(name, 0.0)
    del name
    assert surface.vertex_attribute_exists("weight")
    assert surface.vertex_attribute_exists(b"weight")
    with pytest.raises(TypeError):
        surface.vertex_attribute_exists(3)
