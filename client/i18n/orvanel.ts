<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ActionPanel</name>
    <message>
        <source>Upvote</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n vote(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>xx</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to Pictures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChoiceColumns</name>
    <message>
        <source>Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateImagesPage</name>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generated wallpaper: %1, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generated images are kept private unless you choose to upload and share with the community.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploaded. Thanks for sharing!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save the wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopBackground</name>
    <message>
        <source>Cannot set the wallpaper on %1: %2. The picture is at %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FeedPage</name>
    <message>
        <source>Loading images...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server could not be reached. Trying again...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save the wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upvote submitted</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FullScreenWallpaper</name>
    <message>
        <source>Failed to load image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Popular wallpaper, full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to Pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save the wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeImageViewer</name>
    <message>
        <source>Latest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oldest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Popular</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Info</name>
    <message>
        <source>FAQ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free Wallpaper Shortcut</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InfoPage</name>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Orvanel icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NavigationBar</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PopularCell</name>
    <message>
        <source>Popular wallpaper %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Votes: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PopularPage</name>
    <message>
        <source>Popular</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load More</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PromptComposer</name>
    <message>
        <source>Fluid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Geometric</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimalist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Textured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bokeh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marble</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vortex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fractal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trippy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floral</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cosmic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watercolor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hologram</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digital</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metallic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grunge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Woven</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixelated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Textual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vintage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Neon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cubist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pinstripe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Liquid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rainbow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Triangles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spirals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waves</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spheres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polygons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stripes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grids</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stars</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crystals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Splats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Particles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feathers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brush Strokes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloud Forms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fractals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gears</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plumes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cubes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hearts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swirls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prisms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diamonds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leaves</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zigzags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teardrops</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mandalas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bubbles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bolts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rays</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ribbons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flakes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultCard</name>
    <message>
        <source>Failed to load image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload to the community</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to Pictures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReviewRequest</name>
    <message>
        <source>Enjoying Orvanel?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap a star to rate it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Rate %n star(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SortTitle</name>
    <message>
        <source>Sort: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StillWorkingDialog</name>
    <message>
        <source>Still working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This one’s taking longer than usual. You can keep waiting or try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait 30 more seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WallpaperMenu</name>
    <message>
        <source>Wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set as Desktop Wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to Pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Image Address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WallpaperPage</name>
    <message>
        <source>Community wallpaper %1 of %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Community wallpaper %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heck! Maybe try again later...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomePage</name>
    <message>
        <source>Welcome to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvanel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A magical wallpaper designer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the latest Generative AI Technologies to magically create specialized, one-of-a-kind abstract wallpapers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hello</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sign in. No tracking. No ads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvanel proudly respects your privacy and offers an ad-free, tracking-free, and sign-in free experience.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A friendly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Community</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse the hottest community creations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upvote your favorite community wallpapers, and upload your own to share with the community.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;ll never create the same image twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvanel::CreateImageViewModel</name>
    <message>
        <source>Queued</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Queued (%1 ahead)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server returned no images.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generation failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown generation status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvanel::CreateImagesView</name>
    <message>
        <source>Couldn’t generate image.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvanel::GenerationClocks</name>
    <message>
        <source>Generating...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Applying shaders...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blending colors...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rendering textures...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrapping up...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvanel::WallpaperActions</name>
    <message>
        <source>Desktop wallpaper set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper not set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wallpaper saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save the wallpaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image address copied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
