<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<title>Radio Mitre - AM 790</title>
<style>
  body { margin: 0; font-family: sans-serif; background: #f4f4f4; color: #222; }
  header { display: flex; align-items: center; gap: 16px; padding: 16px 24px; background: #0b3d91; color: #fff; }
  header img { width: 128px; height: 96px; background: #fff; }
  h1 { margin: 0; font-size: 22px; }
  p { margin: 4px 0 0; }
  main { padding: 24px; }
  audio { width: 100%; max-width: 480px; }
</style>
</head>
<body>
<header>
  <img src="/imagenes/mitre.jpg" alt="Radio Mitre">
  <div>
    <h1>Radio Mitre - AM 790</h1>
    <p>Escuchá la radio en vivo desde tu computadora.</p>
  </div>
</header>
<main>
  <audio id="reproductor" controls preload="none" src="/web/mitre790.mp3">
    Tu navegador no puede reproducir audio.
  </audio>
</main>
</body>
</html>
